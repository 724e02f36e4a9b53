#include "report_actions.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonDocument>

#include "result_file.h"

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
  TResultFile file(fileName.toStdString());
  std::string error = file.Refusal();
  if (error.empty()) {
    error = file.WriteLast(QJsonDocument(document).toJson().toStdString());
  }
  if (!error.empty()) {
    messages.Show("Save JSON", error);
  }
}
