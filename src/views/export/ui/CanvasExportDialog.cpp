/*
 * Shows the export settings in a panel centred on a dimmed layer over the whole window. The
 * widgets hold no settings of their own: edits go to the exporter's setters, and its
 * settingsChanged signal brings the values back through showSettings, which also recomposes the
 * preview. Closing and saving are handed to the exporter as well; this widget does not hide or
 * delete itself. The exporter is held by reference and must outlive the dialog.
 */
#include "views/export/ui/CanvasExportDialog.h"

#include "shell/Translator.h"
#include "views/export/CanvasExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kolibra {

// The window must not be null. Its size is recorded once here and bounds the preview from then on;
// later resizes move the layer and panel but do not change that size.
CanvasExportDialog::CanvasExportDialog(CanvasExport& exporter, const Translator& translator, QWidget* window)
    : QWidget(window), m_exporter(exporter), m_panel(new QFrame(this)), m_format(new QComboBox),
      m_resolution(new QComboBox), m_width(new QSpinBox), m_height(new QSpinBox), m_showTitle(new QCheckBox),
      m_preview(new QLabel), m_windowSize(window->size()) {
    setObjectName(QStringLiteral("canvasExportDialog"));
    setGeometry(window->rect());
    // A child widget outside any layout does not follow its parent's size, so the window's resize
    // events are watched.
    window->installEventFilter(this);
    m_panel->setObjectName(QStringLiteral("canvasExportPanel"));
    m_panel->setAutoFillBackground(true);
    m_panel->setFrameShape(QFrame::StyledPanel);

    auto* title = new QLabel(translator.t(u"modal.canvas.title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The visible label and the stored key differ: the key is what goes to the exporter and what
    // showSettings looks up.
    for (const auto& [key, label] : {std::pair{"png", "PNG"}, {"jpg", "JPG"}, {"svg", "SVG"}}) {
        m_format->addItem(QString::fromLatin1(label), QString::fromLatin1(key));
    }
    for (int dpi : CanvasExportSettings::resolutions) {
        m_resolution->addItem(QStringLiteral("%1 DPI").arg(dpi), dpi);
    }
    for (QSpinBox* side : {m_width, m_height}) {
        side->setRange(1, 100'000);
        side->setSingleStep(10);
        // Typing 1200 reports one value when the entry is finished, not 1, 12, 120 and 1200, which
        // could each trigger a new preview.
        side->setKeyboardTracking(false);
    }
    m_showTitle->setText(translator.t(u"modal.canvas.showTitle"));
    m_preview->setObjectName(QStringLiteral("canvasExportPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::Box);
    auto* description = new QLabel(translator.t(u"modal.canvas.description"));
    description->setWordWrap(true);
    auto* cancel = new QPushButton(translator.t(u"common.cancel"));
    auto* save = new QPushButton(translator.t(u"common.save"));
    save->setObjectName(QStringLiteral("primaryButton"));
    save->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(translator.t(u"modal.canvas.format"), m_format);
    form->addRow(translator.t(u"modal.canvas.resolution"), m_resolution);
    form->addRow(translator.t(u"modal.canvas.width"), m_width);
    form->addRow(translator.t(u"modal.canvas.height"), m_height);
    form->addRow(QString(), m_showTitle);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(new QLabel(translator.t(u"modal.canvas.preview")));
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(description);
    layout->addLayout(buttons);

    // The activated signal comes from user choices alone, so setting the index in showSettings
    // does not call the exporter again.
    connect(m_format, &QComboBox::activated, this,
            [this] { m_exporter.setFormat(m_format->currentData().toString()); });
    connect(m_resolution, &QComboBox::activated, this,
            [this] { m_exporter.setResolution(m_resolution->currentData().toInt()); });
    connect(m_width, &QSpinBox::valueChanged, this, [this](int value) { m_exporter.setWidth(value); });
    connect(m_height, &QSpinBox::valueChanged, this, [this](int value) { m_exporter.setHeight(value); });
    connect(m_showTitle, &QCheckBox::toggled, this, [this](bool on) { m_exporter.setShowTitle(on); });
    connect(cancel, &QPushButton::clicked, &m_exporter, &CanvasExport::close);
    connect(save, &QPushButton::clicked, &m_exporter, &CanvasExport::save);
    connect(&m_exporter, &CanvasExport::settingsChanged, this, &CanvasExportDialog::showSettings);
    // Values and preview come first, because the panel's size depends on the preview. The extra
    // place call covers an empty preview, for which refreshPreview returns before placing the
    // panel.
    showSettings();
    place();
}

void CanvasExportDialog::showSettings() {
    const CanvasExportSettings& settings = m_exporter.settings();
    // These widgets also signal when code sets them. Unblocked, writing the width would call the
    // exporter again while the height still shows the old value. The combo boxes need no blocker.
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);
    const QSignalBlocker blockTitle(m_showTitle);
    // A format or resolution missing from the list gives index -1, which leaves the box without a
    // selection.
    m_format->setCurrentIndex(m_format->findData(settings.format));
    m_resolution->setCurrentIndex(m_resolution->findData(settings.dpi));
    m_width->setValue(settings.width);
    m_height->setValue(settings.height);
    m_showTitle->setChecked(settings.showTitle);
    refreshPreview();
}

// The preview is the composition made at exactly the box's size.
void CanvasExportDialog::refreshPreview() {
    const CanvasExportSettings& settings = m_exporter.settings();
    const QSize box = previewBoxSize({settings.width, settings.height}, m_windowSize);
    // The label gets its size even when no picture follows, so the panel keeps room for the
    // preview.
    m_preview->setFixedSize(box);
    const QImage picture = m_exporter.compose(box);
    if (picture.isNull()) {
        m_preview->clear();
        return;
    }
    m_preview->setPixmap(QPixmap::fromImage(picture));
    // A changed preview size changes the panel's size, so it is centred again.
    place();
}

void CanvasExportDialog::place() {
    m_panel->adjustSize();
    // Leaves at least 16 pixels on each side where the window allows it. In a window of 1000 x
    // 700, a wish of 400 x 800 becomes 400 x 668 at (300, 16).
    const QSize size = m_panel->sizeHint().boundedTo(this->size() - QSize(32, 32));
    m_panel->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                         size.height());
}

void CanvasExportDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is partly transparent, so the window stays visible but dimmed behind the panel.
    painter.fillRect(rect(), QColor(16, 24, 32, 110));
}

void CanvasExportDialog::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's own widgets ignore also arrive here, so the position is tested and
    // only those outside the panel close the export.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        m_exporter.close();
    }
}

bool CanvasExportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    // The resize is observed, not consumed, so the window still handles it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace kolibra
