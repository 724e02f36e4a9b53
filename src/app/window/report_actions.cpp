#include "report_actions.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include "json_report.h"

void CopyReport(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += QString::fromStdString(line) + '\n';
  }
  QGuiApplication::clipboard()->setText(text);
}

void SaveJsonAs(QWidget* parent, TUserMessages& messages, const QJsonObject& document) {
  const QString fileName =
      QFileDialog::getSaveFileName(parent, "Save JSON", "result.json", "JSON files (*.json)");
  if (fileName.isEmpty()) {
    return;
  }
  const QString error = WriteJsonFile(fileName, document);
  if (!error.isEmpty()) {
    messages.Show("Save JSON",
                  "cannot write '" + fileName.toStdString() + "': " + error.toStdString());
  }
}
