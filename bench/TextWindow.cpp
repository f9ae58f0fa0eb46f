// The toolkit's own floor for a window with text, beside the empty window:
// a frameless Qt window that shows one line in the default font.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Lab programs"), nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
