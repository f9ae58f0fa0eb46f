#include "app/Main.h"

#include "platform/vcl/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    lurvika::TApplication application(std::make_unique<lurvika::TMessageBoxErrorBox>());
    application.CreateForm<lurvika::TFrmMain>();
    return application.Run();
}
