#include <QApplication>

#include "main_form.h"
#include "message_box_messages.h"
#include "report_format.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TMessageBoxMessages messages;
  TMainForm form(messages, ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION)),
                 D3DADAPTER_DEFAULT, {.DecimalSeparator = SystemDecimalSeparator()});
  form.show();
  return app.exec();
}
