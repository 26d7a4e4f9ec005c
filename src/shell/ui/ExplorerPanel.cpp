/*
 * Builds the explorer's widgets and ties them to the Explorer object, which holds the state.
 * Clicks and typing call the explorer; its signals come back to showCollapsed and showLines, which
 * copy the state into the widgets. The panel therefore does not change its own folding or list on
 * a click. Translated texts stay empty until retranslate is called, and it can be called again for
 * another language.
 */
#include "shell/ui/ExplorerPanel.h"

#include "shell/Explorer.h"
#include "shell/ExplorerLinesModel.h"
#include "shell/Translator.h"
#include "shell/ui/ExplorerLineDelegate.h"
#include "shell/ui/ExplorerResizeHandle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kolibra {

// The explorer is kept by reference and must outlive the panel. Widgets made without a parent here
// get one when their layout or stack takes them in.
ExplorerPanel::ExplorerPanel(Explorer& explorer, QWidget* parent)
    : QWidget(parent), m_explorer(explorer), m_model(new ExplorerLinesModel(explorer, this)),
      m_folding(new QStackedWidget(this)), m_expand(new QToolButton), m_title(new QLabel),
      m_subtitle(new QLabel), m_open(new QToolButton), m_close(new QToolButton), m_collapse(new QToolButton),
      m_search(new QLineEdit), m_path(new QLabel), m_body(new QStackedWidget), m_lines(new QListView),
      m_message(new QLabel), m_handle(new ExplorerResizeHandle(explorer)) {
    setObjectName(QStringLiteral("explorer"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);

    // Folded: the expand button alone.
    auto* folded = new QWidget;
    auto* foldedLayout = new QVBoxLayout(folded);
    foldedLayout->setContentsMargins(4, 8, 4, 8);
    m_expand->setText(QStringLiteral("»"));
    m_expand->setObjectName(QStringLiteral("explorerExpand"));
    foldedLayout->addWidget(m_expand);
    foldedLayout->addStretch(1);

    // Unfolded: header, search, path, lines; the separator on the right.
    auto* unfolded = new QWidget;
    auto* row = new QHBoxLayout(unfolded);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 8, 6, 8);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title->setObjectName(QStringLiteral("explorerTitle"));
    m_subtitle->setObjectName(QStringLiteral("explorerSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_open->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_close->setText(QStringLiteral("×"));
    m_collapse->setText(QStringLiteral("«"));
    for (QToolButton* button : {m_open, m_close, m_collapse, m_expand}) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(28, 28);
    }
    header->addWidget(m_open);
    header->addWidget(m_close);
    header->addWidget(m_collapse);
    column->addLayout(header);
    m_search->setClearButtonEnabled(true);
    m_search->setContextMenuPolicy(Qt::NoContextMenu);
    m_search->setAcceptDrops(false);
    m_search->installEventFilter(this);
    column->addWidget(m_search);
    m_path->setObjectName(QStringLiteral("explorerPath"));
    m_path->setWordWrap(true);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_path);

    m_lines->setModel(m_model);
    m_lines->setItemDelegate(new ExplorerLineDelegate(m_lines));
    // Uniform rows let the view place any row by arithmetic and draw only those in sight.
    m_lines->setUniformItemSizes(true);
    // Move events come without a pressed button, so that the row under the pointer can be
    // highlighted.
    m_lines->setMouseTracking(true);
    m_lines->setFrameShape(QFrame::NoFrame);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate marks the open file from the model, so the view needs no selection; clicked is
    // emitted all the same.
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lines->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lines->setFocusPolicy(Qt::NoFocus);
    m_message->setObjectName(QStringLiteral("explorerMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The order matters: showLines picks page 0 for the rows and page 1 for the message.
    m_body->addWidget(m_lines);
    m_body->addWidget(m_message);
    column->addWidget(m_body, 1);
    row->addLayout(column, 1);
    row->addWidget(m_handle);

    // Likewise page 0 is the folded one in showCollapsed.
    m_folding->addWidget(folded);
    m_folding->addWidget(unfolded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_folding);

    connect(m_expand, &QToolButton::clicked, this, [this] { m_explorer.setCollapsed(false); });
    connect(m_collapse, &QToolButton::clicked, this, [this] { m_explorer.setCollapsed(true); });
    connect(m_open, &QToolButton::clicked, this, &ExplorerPanel::openDirectoryRequested);
    connect(m_close, &QToolButton::clicked, this, [this] { m_explorer.closeDirectory(); });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_explorer.setSearchText(text); });
    connect(m_lines, &QListView::clicked, this,
            [this](const QModelIndex& index) { m_explorer.activateLine(index.row()); });
    connect(&explorer, &Explorer::collapsedChanged, this, &ExplorerPanel::showCollapsed);
    connect(&explorer, &Explorer::widthChanged, this, [this] { showCollapsed(m_explorer.isCollapsed()); });
    // With newTree false nothing here moves the view, so a smaller change does not send the reader
    // to the top.
    connect(&explorer, &Explorer::linesChanged, this, [this](bool newTree) {
        if (newTree) {
            m_lines->scrollToTop();
        }
        showLines();
    });
    // The signals report later changes only, so the first state is read here.
    showCollapsed(explorer.isCollapsed());
    showLines();
}

void ExplorerPanel::retranslate(const Translator& translator) {
    m_title->setText(translator.t(u"sidebar.title"));
    m_subtitle->setText(translator.t(u"sidebar.subtitle"));
    m_open->setToolTip(translator.t(u"sidebar.openDirectory"));
    m_close->setToolTip(translator.t(u"sidebar.closeDirectory"));
    m_collapse->setToolTip(translator.t(u"sidebar.collapse"));
    m_expand->setToolTip(translator.t(u"sidebar.expand"));
    // Icon and symbol buttons have no readable text; the tool tips set just above name them.
    for (QToolButton* button : {m_open, m_close, m_collapse, m_expand}) {
        button->setAccessibleName(button->toolTip());
    }
    m_search->setPlaceholderText(translator.t(u"sidebar.searchPlaceholder"));
    m_search->setAccessibleName(translator.t(u"sidebar.searchAria"));
    m_handle->setAccessibleName(translator.t(u"sidebar.resize"));
    m_noDirectoryText = translator.t(u"sidebar.noDirectory");
    m_noMatchText = translator.t(u"sidebar.noSearchResults");
    m_emptyText = translator.t(u"sidebar.empty");
    // The three message texts reach the labels only through showLines.
    showLines();
}

bool ExplorerPanel::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the search field clears it, and goes no further (it would close the sequence).
    if (watched == m_search &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting ShortcutOverride tells Qt to send Escape as a key press instead of running a
        // shortcut. That press then clears the field and is swallowed, even if the field was
        // already empty; the cleared text reaches the explorer through textChanged.
        if (event->type() == QEvent::KeyPress) {
            m_search->clear();
        }
        event->accept();
        return event->type() == QEvent::KeyPress;
    }
    return QWidget::eventFilter(watched, event);
}

void ExplorerPanel::showCollapsed(bool collapsed) {
    m_folding->setCurrentIndex(collapsed ? 0 : 1);
    // A fixed width keeps the surrounding layout from stretching the panel. The explorer's width
    // is rounded to whole pixels: 239.6 becomes 240.
    setFixedWidth(collapsed ? collapsedWidth : int(std::lround(m_explorer.width())));
}

void ExplorerPanel::showLines() {
    const bool tree = m_explorer.hasTree();
    m_close->setEnabled(tree);
    m_search->setEnabled(tree);
    // Typing can come back here through linesChanged. Setting the same text again would put the
    // cursor at the end, so the field is touched only when the explorer's text differs from it.
    if (m_search->text() != m_explorer.searchText()) {
        m_search->setText(m_explorer.searchText());
    }
    m_path->setText(tree ? m_explorer.rootPath() : m_noDirectoryText);
    m_message->setText(tree ? m_noMatchText : m_emptyText);
    // The rows show only for a tree with lines. A tree without lines gives the no-match message,
    // and no tree gives the empty one.
    m_body->setCurrentIndex(tree && !m_explorer.lines().empty() ? 0 : 1);
}

} // namespace kolibra
