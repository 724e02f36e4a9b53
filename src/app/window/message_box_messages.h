// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>

#include "user_messages.h"

// Messages as modal boxes with only an OK button; Show returns once the user
// has closed the box.
class TMessageBoxMessages final : public TUserMessages {
 public:
  void Show(const std::string& Caption, const std::string& Text) override {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(Caption),
                    QString::fromStdString(Text), QMessageBox::Ok);
    box.exec();
  }
};
