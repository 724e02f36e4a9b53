// What the window does with a sweep's report and result file, the current sweep's or a
// stored one's.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

#include "user_messages.h"

class QWidget;

void CopyReport(const std::vector<std::string>& lines);

// Asks where to save `document` and writes it there; tells the user when it cannot.
void SaveJsonAs(QWidget* parent, TUserMessages& messages, const QJsonObject& document);
