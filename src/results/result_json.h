// The result document to and from its JSON form. Numbers are read and written as JSON
// numbers, independent of the locale.
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>

#include "result_document.h"

struct TResultRead {
  std::optional<TResultDocument> Document;
  std::string Error;  // when Document is empty: what is wrong, in words for the user
};

TResultRead ResultFromJson(const QJsonObject& json);
QJsonObject ResultToJson(const TResultDocument& document);

TResultRead ReadResultFile(const QString& fileName);
