/*
 * Lays a backdrop over a window and centres a framed panel on it, with a header, a scrolling list
 * of properties and a footer. The constructor builds it all once from its arguments, so a later
 * change of language or theme does not reach an open panel. When the window resizes, eventFilter
 * resizes the overlay, whose resizeEvent calls place to centre the panel again. Either close
 * button, or a press outside the panel, goes to closePanel, which emits closed and deletes the
 * overlay.
 */
#include "shell/ui/FilePropertiesPanel.h"

#include "shell/ui/Theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace kolibra {
namespace {

// The two tables below fill these fields by position, so a new field needs its value at the same
// place in both.
struct Colours {
    const char* panel;
    const char* border;
    const char* text;
    const char* rule;
    const char* label;
    const char* value;
    const char* heading;
    const char* warningText;
    const char* warningBackground;
    const char* warningBorder;
};

constexpr Colours kLight{"#ffffff", "#d2dce4", "#3d5060", "#e1e7ec", "#82919e",
                         "#3d5060", "#277e9c", "#775815", "#fff8df", "#e8cf94"};
constexpr Colours kDark{"#111b28", "#34536b", "#dbe8fa", "#28394d", "#82919e",
                        "#b6c9de", "#277e9c", "#f0d889", "#2c2618", "#6e5827"};

// Selectors match object names given to the widgets below, so a renamed widget loses its style.
// #rowValue has no class because the value is a text edit, not a label. The first arg call fills
// %1 to %9 and leaves %10, which the second call then fills.
QString panelStyleSheet(const Colours& c) {
    return QStringLiteral(
               "QFrame#filePropertiesPanel { background: %1; border: 1px solid %2; border-radius: 6px; }"
               "QWidget#header, QWidget#footer, QWidget#body { background: transparent; }"
               "QWidget#header { border-bottom: 1px solid %4; }"
               "QWidget#footer { border-top: 1px solid %4; }"
               "QFrame#rule { background: %4; max-height: 1px; min-height: 1px; border: none; }"
               "QLabel { color: %3; background: transparent; }"
               "QLabel#eyebrow, QLabel#sectionTitle { color: %7; font-size: 11px; }"
               "QLabel#title { font-size: 15px; font-weight: 600; }"
               "QLabel#rowLabel { color: %5; font-size: 12px; }"
               "#rowValue { color: %6; font-size: 12px; background: transparent; }"
               "QLabel#warning { color: %8; background: %9; border: 1px solid %10; border-radius: 4px;"
               " font-size: 11px; padding: 6px 8px; }"
               "QPushButton#closeIcon { border: none; color: %3; font-size: 18px; background: transparent; }"
               "QPushButton#closeButton { background: #277e9c; color: white; border: none; border-radius: "
               "4px;"
               " padding: 5px 14px; }")
        .arg(QLatin1StringView(c.panel), QLatin1StringView(c.border), QLatin1StringView(c.text),
             QLatin1StringView(c.rule), QLatin1StringView(c.label), QLatin1StringView(c.value),
             QLatin1StringView(c.heading), QLatin1StringView(c.warningText),
             QLatin1StringView(c.warningBackground))
        .arg(QLatin1StringView(c.warningBorder));
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

/**
 * A property value that wraps at word boundaries when it can and anywhere when it must: a long path
 * without spaces breaks inside the column instead of being cut off. It stays selectable for copying.
 */
class WrappingValue : public QTextEdit {
public:
    WrappingValue(const QString& text, QWidget* parent) : QTextEdit(parent) {
        setObjectName(QStringLiteral("rowValue"));
        setReadOnly(true);
        setPlainText(text);
        setFrameShape(QFrame::NoFrame);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Ignored lets the column decide the width, so a long path cannot push the panel wider;
        // the height is Fixed because fitHeight sets it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        fitHeight();
    }

protected:
    // A new width changes the wrapping, and with it the height.
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    // Wraps the text at the present width and takes the height it then needs, rounded up so that
    // the last line is not clipped: 33.2 gives 34. The height is set only when it differs, because
    // setting it causes another resizeEvent, which comes back here; a pass that finds them equal
    // ends the round.
    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        const int height = int(std::ceil(document()->size().height()));
        if (height != this->height()) {
            setFixedHeight(height);
        }
    }
};

QLabel* upperCase(QLabel* widget) {
    QFont font = widget->font();
    font.setCapitalization(QFont::AllUppercase);
    widget->setFont(font);
    return widget;
}

QWidget* section(const PropertySection& section, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(6);
    // The title spans both columns in row 0, so properties start at row 1.
    layout->addWidget(upperCase(label(section.title, "sectionTitle", box)), 0, 0, 1, 2);
    int row = 1;
    for (const PropertyRow& property : section.rows) {
        QLabel* name = label(property.label, "rowLabel", box);
        name->setFixedWidth(155);
        name->setWordWrap(true); // "Fréquence d'échantillonnage" is wider than the column
        auto* value = new WrappingValue(property.value, box);
        layout->addWidget(name, row, 0, Qt::AlignTop);
        layout->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    }
    layout->setColumnStretch(1, 1);
    return box;
}

} // namespace

// The window must not be null: it is the parent, gives the size and is watched for resizes.
FilePropertiesPanel::FilePropertiesPanel(const FilePropertiesInput& input, const Translator& translator,
                                         Theme theme, QWidget* window)
    : QWidget(window), m_panel(new QFrame(this)) {
    // paintEvent draws the backdrop, not a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    m_panel->setObjectName(QStringLiteral("filePropertiesPanel"));
    m_panel->setStyleSheet(panelStyleSheet(theme == Theme::Dark ? kDark : kLight));
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setOffset(0, 18);
    shadow->setBlurRadius(55);
    shadow->setColor(QColor(0x45, 0x60, 0x70, 0x26));
    m_panel->setGraphicsEffect(shadow);

    auto* header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    auto* titles = new QVBoxLayout;
    titles->addWidget(upperCase(label(translator.t(u"modal.fileProperties.eyebrow"), "eyebrow", header)));
    titles->addWidget(label(translator.t(u"modal.fileProperties.title"), "title", header));
    headerLayout->addLayout(titles, 1);
    auto* closeIcon = new QPushButton(QStringLiteral("×"), header);
    closeIcon->setObjectName(QStringLiteral("closeIcon"));
    closeIcon->setToolTip(translator.t(u"common.close"));
    closeIcon->setAccessibleName(translator.t(u"common.close"));
    headerLayout->addWidget(closeIcon, 0, Qt::AlignTop);

    // Made without a parent; the scroll area takes ownership in setWidget.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    const QList<PropertySection> sections = filePropertiesSections(input, translator);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (i > 0) {
            auto* rule = new QFrame(body);
            rule->setObjectName(QStringLiteral("rule"));
            bodyLayout->addWidget(rule);
        }
        bodyLayout->addWidget(section(sections[i], body));
    }
    if (!input.warning.isEmpty()) {
        QLabel* warning = label(input.warning, "warning", body);
        warning->setWordWrap(true);
        bodyLayout->addWidget(warning);
    }
    bodyLayout->addStretch(1); // rows keep their height when the panel is taller than the lists
    auto* scroll = new QScrollArea(m_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the scroll area's width, which makes the values wrap instead of running out
    // of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);

    auto* footer = new QWidget(m_panel);
    footer->setObjectName(QStringLiteral("footer"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 10, 16, 10);
    footerLayout->addStretch(1);
    auto* closeButton = new QPushButton(translator.t(u"common.close"), footer);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    footerLayout->addWidget(closeButton);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    // Only the middle takes the spare height, and it scrolls when there is too little, so the
    // title and close button stay in view.
    layout->addWidget(scroll, 1);
    layout->addWidget(footer);

    connect(closeIcon, &QPushButton::clicked, this, &FilePropertiesPanel::closePanel);
    connect(closeButton, &QPushButton::clicked, this, &FilePropertiesPanel::closePanel);
    window->installEventFilter(this);
    setGeometry(window->rect());
    // Qt holds back the resize event of a hidden widget, so the panel is placed by hand before
    // show.
    place();
    show();
    raise();
}

void FilePropertiesPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), overlayBackdropColor());
}

void FilePropertiesPanel::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's own widgets leave unhandled arrive here too, hence the test. Both
    // positions are in the overlay's coordinates.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        closePanel();
    }
}

void FilePropertiesPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool FilePropertiesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is not swallowed: the window must still handle it itself.
    return QWidget::eventFilter(watched, event);
}

void FilePropertiesPanel::closePanel() {
    // Listeners hear of it while the panel still exists. Deletion is deferred because the call may
    // come from a click on one of the panel's own buttons, which must outlive its signal.
    emit closed();
    deleteLater();
}

void FilePropertiesPanel::place() {
    // Leaves 16 pixels or more on each side. An overlay 1000 pixels wide gives width 560 at x 220;
    // one of 400 gives 368 at x 16. When the height is cut this way, the list scrolls.
    const int width = std::min(560, this->width() - 32);
    const int height = std::min(m_panel->sizeHint().height(), this->height() - 32);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace kolibra
