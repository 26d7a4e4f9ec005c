#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolibra"));
    QApplication::setApplicationVersion(QStringLiteral("1.3.0"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kolibra (1.3.0)"));
    window.resize(1440, 900);
    window.setMinimumSize(980, 640);
    window.show();
    return QApplication::exec();
}
