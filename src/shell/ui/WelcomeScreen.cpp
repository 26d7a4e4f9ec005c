/*
 * Builds a centred column of a symbol, a title, a body text and a row of three buttons, and turns
 * each button's click into a signal, leaving the opening itself to whoever is connected. The
 * constructor gives the title, the body and the buttons no text, so retranslate must run before
 * the screen can be read, and again after a language change.
 */
#include "shell/ui/WelcomeScreen.h"

#include "shell/Translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kolibra {

WelcomeScreen::WelcomeScreen(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_body(new QLabel(this)),
      m_openDirectory(new QPushButton(this)), m_openFile(new QPushButton(this)),
      m_openExample(new QPushButton(this)) {
    // Object names let a style sheet select these widgets by #name; renaming one here detaches any
    // rule written for it.
    setObjectName(QStringLiteral("welcomeScreen"));
    // Needs no member: its text is not translated, and the parent widget deletes it.
    auto* symbol = new QLabel(QStringLiteral("∿"), this);
    symbol->setObjectName(QStringLiteral("welcomeSymbol"));
    m_title->setObjectName(QStringLiteral("welcomeTitle"));
    m_body->setObjectName(QStringLiteral("welcomeBody"));
    for (QLabel* label : {symbol, m_title, m_body}) {
        label->setAlignment(Qt::AlignCenter);
    }
    m_openFile->setObjectName(QStringLiteral("primaryButton"));
    m_openFile->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_openDirectory->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_openExample->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    for (QPushButton* button : {m_openDirectory, m_openFile, m_openExample}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
    }

    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides keep the buttons centred. A hidden example button takes no
    // room in the layout, so the other two are then centred by themselves.
    buttons->addStretch(1);
    buttons->addWidget(m_openExample);
    buttons->addWidget(m_openDirectory);
    buttons->addWidget(m_openFile);
    buttons->addStretch(1);
    buttons->setSpacing(12);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(symbol);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    layout->addSpacing(14);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_openFile, &QPushButton::clicked, this, &WelcomeScreen::openFileRequested);
    connect(m_openDirectory, &QPushButton::clicked, this, &WelcomeScreen::openDirectoryRequested);
    connect(m_openExample, &QPushButton::clicked, this, &WelcomeScreen::openExampleRequested);
}

void WelcomeScreen::retranslate(const Translator& translator) {
    m_title->setText(translator.t(u"workspace.welcome.title"));
    m_body->setText(translator.t(u"workspace.welcome.body"));
    m_openFile->setText(translator.t(u"workspace.welcome.openFile"));
    m_openDirectory->setText(translator.t(u"workspace.welcome.openDirectory"));
    m_openExample->setText(translator.t(u"workspace.welcome.openExample"));
}

void WelcomeScreen::setExampleAvailable(bool available) {
    m_openExample->setVisible(available);
}

} // namespace kolibra
