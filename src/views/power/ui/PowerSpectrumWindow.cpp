/*
 * Builds the power spectrum window and keeps its widgets in step with the page. User actions go to
 * the page, and its signals come back to showPage(), applyLanguage() and applyTheme(), which
 * rewrite the widgets from the current state. Language and theme are settled first from the
 * arguments and the store, then follow the page's events. The loading notice lies outside the
 * layout and is placed by hand over the lower right corner.
 */
#include "views/power/ui/PowerSpectrumWindow.h"

#include "shell/KvStore.h"
#include "shell/SettingsConstants.h"
#include "shell/SettingsRules.h"
#include "shell/StorageKeys.h"
#include "shell/Translator.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/SpinnerNotice.h"
#include "shell/ui/Theme.h"
#include "views/power/PowerSpectrumPage.h"
#include "views/power/ui/PowerChartView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolibra {

namespace {
constexpr int loadingNoticeMargin = 18;

QLabel* tag(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The style sheet set in applyTheme() finds the tags by this name, which both of them share.
    label->setObjectName(QStringLiteral("powerTag"));
    label->setContextMenuPolicy(Qt::NoContextMenu);
    return label;
}
} // namespace

// The members are built in the order the class declares them. m_page has to stay ahead of m_chart,
// which takes a reference to it.
PowerSpectrumWindow::PowerSpectrumWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_page(new PowerSpectrumPage(arguments, bus, store, this)),
      m_colorScheme(new ColorSchemeWatcher(this)), m_title(new QLabel(this)), m_fftCaption(new QLabel(this)),
      m_fftSelector(new QComboBox(this)), m_windowTag(tag(this)), m_scaleTag(tag(this)),
      m_readout(new QLabel(this)), m_chart(new PowerChartView(*m_page, this)), m_footer(new QLabel(this)),
      m_loading(new SpinnerNotice(this)) {
    // An accepted close deletes the window and, with it, the page it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setContextMenuPolicy(Qt::NoContextMenu);
    const auto storedLanguage = store.getItem(storageKey::language);
    // The argument comes first, then the stored language, then the default, which also replaces a
    // stored text that cannot be parsed.
    m_language = arguments.language.value_or(
        storedLanguage ? parseLanguage(*storedLanguage).value_or(defaultLanguage) : defaultLanguage);
    const auto storedTheme = store.getItem(storageKey::theme);
    // Same order as for the language. A stored theme counts only if it is one of the known themes;
    // otherwise "auto" is used.
    m_theme = arguments.theme.value_or(
        storedTheme && isOneOf(themes, QStringView(*storedTheme)) ? *storedTheme : QStringLiteral("auto"));

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setCapitalization(QFont::AllUppercase);
    m_title->setFont(titleFont);
    for (const int size : fftSizes) {
        // The size is also kept as item data, so that choosing and finding an entry work on the
        // number and not on its text.
        m_fftSelector->addItem(QString::number(size), size);
    }
    m_readout->setMinimumWidth(180);
    m_readout->setObjectName(QStringLiteral("powerReadout"));

    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addSpacing(12);
    header->addWidget(m_fftCaption);
    header->addWidget(m_fftSelector);
    header->addWidget(m_windowTag);
    header->addWidget(m_scaleTag);
    header->addStretch();
    header->addWidget(m_readout);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    // The stretch gives the chart all the spare height.
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_footer);
    m_loading->setObjectName(QStringLiteral("powerLoading"));

    // activated comes only from the user, unlike currentIndexChanged. When showPage() sets the
    // index, no size is therefore sent back to the main window.
    connect(m_fftSelector, &QComboBox::activated, this,
            [this](int index) { m_page->chooseFftSize(m_fftSelector->itemData(index).toInt()); });
    connect(m_page, &PowerSpectrumPage::changed, this, &PowerSpectrumWindow::showPage);
    connect(m_page, &PowerSpectrumPage::languageChanged, this, &PowerSpectrumWindow::applyLanguage);
    connect(m_page, &PowerSpectrumPage::themeChanged, this, &PowerSpectrumWindow::applyTheme);
    // The theme name stays the same here, but the system preference that isDarkTheme() also takes
    // has changed.
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, [this] { applyTheme(m_theme); });

    applyLanguage(m_language);
    applyTheme(m_theme);
    // Started last, so that an event arriving in response finds the signals connected and the
    // widgets filled.
    m_page->start();
}

PowerSpectrumWindow::~PowerSpectrumWindow() = default;

void PowerSpectrumWindow::applyLanguage(Language language) {
    // The title was chosen at creation and stays.
    m_language = language;
    const Translator tr(language);
    m_title->setText(tr.t(u"workspace.power.title"));
    m_fftCaption->setText(QStringLiteral("FFT"));
    m_fftSelector->setToolTip(tr.t(u"settings.power.fftSize"));
    m_fftSelector->setAccessibleName(tr.t(u"settings.power.fftSize"));
    m_loading->setText(tr.t(u"workspace.power.loading"));
    // The scale tag and the footer can also hold translated words, and they are written there.
    showPage();
}

void PowerSpectrumWindow::applyTheme(const QString& theme) {
    m_theme = theme;
    m_dark = isDarkTheme(theme, m_colorScheme->prefersDark());
    setPalette(themePalette(m_dark));
    // arg() binds to the literal only, so it fills %1 with the readout colour and leaves percent
    // signs in the common style sheet alone.
    setStyleSheet(themeStyleSheet(m_dark) +
                  QStringLiteral("QLabel#powerReadout { color: %1; font-weight: 600; }"
                                 "QLabel#powerTag { border: 1px solid palette(mid); border-radius: 8px;"
                                 " padding: 1px 8px; }")
                      .arg(m_dark ? QStringLiteral("#76dbfc") : QStringLiteral("#197b9d")));
    m_chart->setDarkTheme(m_dark);
    m_loading->setDark(m_dark);
}

// Rewrites all that depends on the page, whichever part changed. Without a payload the header
// keeps only its title, and the footer says there is no sequence.
void PowerSpectrumWindow::showPage() {
    const Translator tr(m_language);
    const auto& payload = m_page->payload();
    const bool shown = payload.has_value();
    m_fftCaption->setVisible(shown);
    m_fftSelector->setVisible(shown);
    m_windowTag->setVisible(shown);
    m_scaleTag->setVisible(shown);
    m_readout->setVisible(shown);
    if (shown) {
        if (const auto size = m_page->selectorFftSize()) {
            // A size missing from the list gives -1, which leaves the selector without a
            // selection.
            m_fftSelector->setCurrentIndex(m_fftSelector->findData(*size));
        }
        m_windowTag->setText(payload->settings.windowKind);
        m_scaleTag->setText(payload->settings.logarithmic ? QStringLiteral("dB")
                                                          : tr.t(u"workspace.power.linear"));
        const auto& cursor = m_page->cursor();
        // An empty text clears the readout once the pointer has left the chart.
        m_readout->setText(cursor ? powerCursorText(*cursor) : QString());
    }
    m_footer->setText(shown ? payload->interval : tr.t(u"workspace.power.noSequence"));
    m_loading->setVisible(m_page->isLoading());
    placeLoadingNotice();
}

void PowerSpectrumWindow::placeLoadingNotice() {
    // The size must be settled before the position is computed from it, since the text changes
    // with the language. In a window 800 wide, a notice 150 wide starts at 800 - 150 - 18 = 632.
    m_loading->adjustSize();
    m_loading->move(width() - m_loading->width() - loadingNoticeMargin,
                    height() - m_loading->height() - loadingNoticeMargin);
    // The notice overlaps its siblings and must stay above them.
    m_loading->raise();
}

void PowerSpectrumWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout moves the notice, so it has to follow the corner here.
    placeLoadingNotice();
}

void PowerSpectrumWindow::closeEvent(QCloseEvent* event) {
    // The main window hears of the closing at once, without waiting for the window to be deleted.
    m_page->closeRequested();
    event->accept();
}

} // namespace kolibra
