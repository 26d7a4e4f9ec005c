#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kolibra {

class Translator;

/** What the graph area shows without an open file: a greeting and the ways to open one. */
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeScreen(QWidget* parent = nullptr);

    void retranslate(const Translator& translator);
    /** The example button shows only when the example recording was found. */
    void setExampleAvailable(bool available);

signals:
    void openFileRequested();
    void openDirectoryRequested();
    void openExampleRequested();

private:
    QLabel* m_title;
    QLabel* m_body;
    QPushButton* m_openDirectory;
    QPushButton* m_openFile;
    QPushButton* m_openExample;
};

} // namespace kolibra
