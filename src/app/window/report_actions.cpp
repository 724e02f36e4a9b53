// SPDX-License-Identifier: Apache-2.0
#include "report_actions.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include "result_file.h"
#include "result_json.h"

// Copies report lines to the clipboard and writes a sweep's JSON to a file. SaveJsonAs asks for
// the name, hands the work to SaveJson and shows the error text that comes back.
void CopyReport(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += QString::fromStdString(line) + '\n';
  }
  QGuiApplication::clipboard()->setText(text);
}

std::string SaveJson(const std::string& fileName, const TSweepResult& sweep) {
  TResultFile file(fileName);
  const std::string refusal = file.Refusal();
  // A refusal is returned as it stands, and WriteLast is then not reached.
  return refusal.empty() ? file.WriteLast(ResultToJson(sweep)) : refusal;
}

void SaveJsonAs(QWidget* parent, TUserMessages& messages, const TSweepResult& sweep) {
  const QString fileName =
      QFileDialog::getSaveFileName(parent, "Save JSON", "result.json", "JSON files (*.json)");
  // The name is empty when the user cancels, which is not an error.
  if (fileName.isEmpty()) {
    return;
  }
  if (const std::string error = SaveJson(fileName.toStdString(), sweep); !error.empty()) {
    messages.Show("Save JSON", error);
  }
}
