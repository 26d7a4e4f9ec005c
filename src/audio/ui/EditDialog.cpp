/*
 * Builds a modal-looking overlay that covers its window and edits the volume or filter values held
 * by AudioEditor. Changes in the fields go to the editor as they happen, so Apply passes no values
 * and merely starts the edit. Closing runs in a circle: the dialog asks the editor to close the
 * popup, the editor reports a new state, and the stateChanged handler then hides and deletes the
 * dialog. The editor's popup must therefore already be of this dialog's kind when it is built, or
 * the next state change ends it. An event filter on the window keeps the overlay at the window's
 * size.
 */
#include "audio/ui/EditDialog.h"

#include "audio/ui/EditNumberField.h"
#include "shell/ui/Theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kolibra {
namespace {

constexpr int kPanelWidth = 400;
constexpr int kMargin = 16;

// The # selectors match object names set in this code, so renaming a widget there silently drops
// its style. They are more specific than the plain QLabel and QPushButton rules and win over them.
QString panelStyleSheet(bool dark) {
    const QString panel = dark ? "#111b28" : "#ffffff";
    const QString border = dark ? "#34536b" : "#d2dce4";
    const QString text = dark ? "#dbe8fa" : "#3d5060";
    const QString muted = "#82919e";
    return QStringLiteral(
               "QFrame#editDialogPanel { background: %1; border: 1px solid %2; border-radius: 6px; }"
               "QLabel { color: %3; background: transparent; }"
               "QLabel#title { font-size: 15px; font-weight: 600; }"
               "QLabel#hint { color: %4; font-size: 12px; }"
               "QLabel#fieldLabel { font-weight: 600; }"
               "QPushButton { color: %3; background: transparent; border: 1px solid %2; border-radius: 4px;"
               " padding: 5px 14px; }"
               "QPushButton#applyButton { background: #277e9c; color: white; border: none; }")
        .arg(panel, border, text, muted);
}

// `name` becomes the object name, which picks the style rule and also decides the wrapping.
QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QLatin1StringView(name));
    // Field labels sit on a row of their own above the field and need not wrap.
    widget->setWordWrap(QLatin1StringView(name) != QLatin1StringView("fieldLabel"));
    return widget;
}

QComboBox* choice(const QStringList& texts, int current, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(texts);
    // Selected before the box is returned, so a handler connected by the caller does not fire for
    // the initial choice.
    box->setCurrentIndex(current);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

} // namespace

// `window` must not be null: it becomes the parent, is watched for resizing and gives the overlay
// its size. `editor` is kept by reference and has to outlive the dialog.
EditDialog::EditDialog(AudioEditor& editor, EditPopup kind, const Translator& translator, double sampleRate,
                       Theme theme, QWidget* window)
    : QWidget(window), m_editor(editor), m_kind(kind), m_panel(new QFrame(this)) {
    setObjectName(kind == EditPopup::Volume ? QStringLiteral("volumeDialog")
                                            : QStringLiteral("filterDialog"));
    m_panel->setObjectName(QStringLiteral("editDialogPanel"));
    m_panel->setStyleSheet(panelStyleSheet(theme == Theme::Dark));
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setOffset(0, 18);
    shadow->setBlurRadius(55);
    shadow->setColor(QColor(0x45, 0x60, 0x70, 0x26));
    m_panel->setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(kMargin, 14, kMargin, 14);
    layout->setSpacing(12);
    const bool volume = kind == EditPopup::Volume;
    layout->addWidget(
        label(volume ? translator.t(u"modal.volume.title") : translator.t(u"modal.filters.title"), "title",
              m_panel));
    // Either call also sets m_firstField, which the end of the constructor relies on for the
    // focus.
    layout->addWidget(volume ? volumeFields(translator) : filterFields(translator, sampleRate));
    layout->addWidget(label(volume ? translator.t(u"modal.volume.hint") : translator.t(u"modal.filters.hint"),
                            "hint", m_panel));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(translator.t(u"common.cancel"), m_panel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Kept in a member because applyButton() hands it out.
    m_apply = new QPushButton(translator.t(u"common.apply"), m_panel);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);

    // Goes to the editor rather than hiding the dialog here, so the editor's state and the screen
    // cannot disagree.
    connect(cancel, &QPushButton::clicked, &m_editor, &AudioEditor::closePopup);
    connect(m_apply, &QPushButton::clicked, this,
            [this] { m_kind == EditPopup::Volume ? m_editor.applyVolume() : m_editor.applyFilter(); });
    // The editor decides when the dialog is over: Cancel, Escape, the backdrop, or an edit that started.
    connect(&m_editor, &AudioEditor::stateChanged, this, [this] {
        // Other state changes, such as a new field value stored in the editor, leave the popup
        // kind alone and must not close the dialog.
        if (m_editor.state().editPopup != m_kind) {
            hide();
            emit closed();
            // Deferred, because the signal can come from a click on one of the dialog's own
            // buttons, which must survive until its handler has returned.
            deleteLater();
        }
    });

    // The overlay is in no layout of the window, so it has to follow the window's size by itself
    // through eventFilter().
    window->installEventFilter(this);
    setGeometry(window->rect());
    // A hidden widget gets its resize event only when shown, so the panel is placed by hand before
    // that.
    place();
    show();
    // Puts the overlay above the window's other children, which it has to cover.
    raise();
    m_firstField->setFocus();
}

// Builds the single percent field from the editor's stored value and returns it in a container
// owned by the panel.
QWidget* EditDialog::volumeFields(const Translator& translator) {
    auto* fields = new QWidget(m_panel);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto* percent = new EditNumberField(fields);
    percent->setObjectName(QStringLiteral("volumePercent"));
    percent->setLimits(0, 1e6);
    // Set before connecting, because setValue emits valueChanged and would otherwise write the
    // value straight back to the editor.
    percent->setValue(m_editor.state().volumePercent);
    connect(percent, &EditNumberField::valueChanged, &m_editor, &AudioEditor::setVolumePercent);
    form->addRow(label(translator.t(u"modal.volume.selectionVolume"), "fieldLabel", fields), percent);
    m_firstField = percent;
    return fields;
}

// Fills four controls from a copy of the editor's filter settings. They are connected only after
// that, so opening the dialog does not change the settings.
QWidget* EditDialog::filterFields(const Translator& translator, double sampleRate) {
    const FilterSettings values = m_editor.state().filter;
    auto* fields = new QWidget(m_panel);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);

    QComboBox* band =
        choice({translator.t(u"modal.filters.lowpass"), translator.t(u"modal.filters.highpass")},
               values.kind == FilterKind::Lowpass ? 0 : 1, fields);
    band->setObjectName(QStringLiteral("filterKind"));
    // The family names are the same in every language.
    QComboBox* family = choice({QStringLiteral("Butterworth"), QStringLiteral("Elliptic")},
                               values.family == FilterFamily::Butterworth ? 0 : 1, fields);
    family->setObjectName(QStringLiteral("filterFamily"));
    QStringList orders;
    int currentOrder = 0;
    for (std::size_t i = 0; i < std::size(filterOrders); ++i) {
        orders << QString::number(filterOrders[i]);
        // Keeps the last match; an order missing from the list leaves index 0 selected.
        currentOrder = filterOrders[i] == values.order ? int(i) : currentOrder;
    }
    QComboBox* order = choice(orders, currentOrder, fields);
    order->setObjectName(QStringLiteral("filterOrder"));
    auto* cutoff = new EditNumberField(fields);
    cutoff->setObjectName(QStringLiteral("filterFrequency"));
    // Stops 1 Hz below half the sample rate: 44,100 Hz gives an upper limit of 22,049. The inner
    // maximum keeps the range valid for tiny rates, where 0 Hz would give -1.
    cutoff->setLimits(1, std::max(1.0, sampleRate / 2 - 1));
    cutoff->setValue(values.frequency);

    // Rebuilds the whole settings from all four controls on each change, so the editor receives a
    // complete set. It captures the control pointers by value, as it outlives this method; the
    // controls live as long as the dialog.
    const auto store = [this, band, family, order, cutoff] {
        FilterSettings next;
        next.kind = band->currentIndex() == 0 ? FilterKind::Lowpass : FilterKind::Highpass;
        next.family = family->currentIndex() == 0 ? FilterFamily::Butterworth : FilterFamily::Elliptic;
        // An empty selection has index -1, which the clamp turns into the first order instead of
        // reading outside the array.
        next.order = filterOrders[std::clamp(order->currentIndex(), 0, int(std::size(filterOrders)) - 1)];
        next.frequency = cutoff->value();
        m_editor.setFilterSettings(next);
    };
    for (QComboBox* box : {band, family, order}) {
        connect(box, &QComboBox::currentIndexChanged, this, store);
    }
    connect(cutoff, &EditNumberField::valueChanged, this, store);

    form->addRow(label(translator.t(u"modal.filters.bandToRemove"), "fieldLabel", fields), band);
    form->addRow(label(translator.t(u"modal.filters.filterType"), "fieldLabel", fields), family);
    form->addRow(label(translator.t(u"modal.filters.order"), "fieldLabel", fields), order);
    form->addRow(label(translator.t(u"modal.filters.cutoffFrequency"), "fieldLabel", fields), cutoff);
    m_firstField = band;
    return fields;
}

// Paints just the backdrop; the panel is a child widget and draws itself on top.
void EditDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), overlayBackdropColor());
}

void EditDialog::mousePressEvent(QMouseEvent* event) {
    // A press on a label or an empty spot of the panel is passed up to this widget as well, so the
    // position has to be tested before closing.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        m_editor.closePopup();
    }
}

void EditDialog::keyPressEvent(QKeyEvent* event) {
    // Reached from the fields too, as a key they leave unhandled travels up to the dialog.
    if (event->key() == Qt::Key_Escape) {
        m_editor.closePopup();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool EditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Changing the geometry triggers resizeEvent(), which centres the panel again.
        setGeometry(parentWidget()->rect());
    }
    // The event is not consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Centres the panel and keeps a 16-pixel margin where space is short: a window 1,000 wide gives a
// 400-wide panel at x = 300, one 300 wide gives 268 at x = 16. The inner maximum keeps sizes from
// going negative in a window smaller than its margins.
void EditDialog::place() {
    const int width = std::min(kPanelWidth, std::max(0, this->width() - 2 * kMargin));
    m_panel->setFixedWidth(width);
    m_panel->adjustSize();
    const int height = std::min(m_panel->sizeHint().height(), std::max(0, this->height() - 2 * kMargin));
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace kolibra
