/*
 * Checks how windows talk to each other: the event bus, the readers that validate its payloads,
 * the addresses and traits that describe a window, and the question that decides whether closing
 * may go ahead. The bus delivers through the Qt event loop, so tests let the loop run before they
 * look at results. For closing, the handshake sends a request with an id, the table answers with
 * the same id, and the first matching response settles the caller's callback.
 */
#include "shell/CloseHandshake.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/WindowArguments.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(EventBus, DeliversQueuedInOrderAsJsonToEveryListenerOfTheName) {
    EventBus bus;
    QObject first;
    QObject second;
    std::vector<QString> heard;
    // Two listeners share one name and the second also hears another; the prefixes show who heard
    // what.
    bus.listen(event::themeChanged, &first,
               [&](const QJsonValue& v) { heard.push_back("1:" + v.toString()); });
    bus.listen(event::themeChanged, &second,
               [&](const QJsonValue& v) { heard.push_back("2:" + v.toString()); });
    bus.listen(event::languageChanged, &second,
               [&](const QJsonValue& v) { heard.push_back("L:" + v.toString()); });
    bus.emitEvent(event::themeChanged, QStringLiteral("dark"));
    bus.emitEvent(event::languageChanged, QStringLiteral("fr"));
    EXPECT_TRUE(heard.empty()) << "never inside emitEvent";
    QCoreApplication::processEvents();
    // Events keep the order they were sent in, and within one event the listeners keep the order
    // they were added in.
    EXPECT_EQ(heard, (std::vector<QString>{"1:dark", "2:dark", "L:fr"}));
}

TEST(EventBus, ListenersEndWithTheirContextOrWhenRemoved) {
    EventBus bus;
    int calls = 0;
    // Held by pointer so that it can be destroyed between sending and delivery.
    auto context = std::make_unique<QObject>();
    bus.listen(event::themeChanged, context.get(), [&](const QJsonValue&) { ++calls; });
    QObject other;
    const auto id = bus.listen(event::themeChanged, &other, [&](const QJsonValue&) { ++calls; });
    bus.emitEvent(event::themeChanged, QStringLiteral("dark"));
    context.reset(); // gone before delivery
    // Removing a listener also cancels what is already queued for it, so neither callback runs
    // below.
    bus.unlisten(id);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bus.listenerCount(event::themeChanged), 0);
}

TEST(EventBus, PayloadsSurviveTheirTextForm) {
    // Bare values as well as objects must come back equal, since payloads such as a theme are a
    // single text.
    const QJsonValue values[] = {
        QJsonValue(true), QJsonValue(QStringLiteral("fr")), QJsonValue(2048),
        event::closeResponsePayload({true, QStringLiteral("1:abc")}),
        event::fileEntryPayload(
            FileEntry{QStringLiteral("a.wav"), QStringLiteral("/d/a.wav"), FileEntry::Kind::File, {}})};
    for (const QJsonValue& value : values) {
        EXPECT_EQ(decodeEventPayload(encodeEventPayload(value)), value);
    }
    // Broken text reads as undefined, which stays distinct from a valid JSON null.
    EXPECT_TRUE(decodeEventPayload("{").isUndefined());
}

TEST(CrossWindowEvents, ReceiversValidateWhatTheyRead) {
    // Readers return an optional, empty for a value outside the known list and for one of the
    // wrong type.
    EXPECT_EQ(event::readTheme(QStringLiteral("dark")), QStringLiteral("dark"));
    EXPECT_FALSE(event::readTheme(QStringLiteral("sepia")));
    EXPECT_FALSE(event::readTheme(QJsonValue(1)));
    EXPECT_EQ(event::readLanguage(QStringLiteral("fr")), Language::Fr);
    EXPECT_FALSE(event::readLanguage(QStringLiteral("de")));
    EXPECT_EQ(event::readFftSize(event::fftSizePayload(4096)), 4096);
    // A whole number is not enough: 4096 is an accepted size and 1000 is not.
    EXPECT_FALSE(event::readFftSize(event::fftSizePayload(1000)));
    // The text "yes" is not taken for a boolean.
    EXPECT_FALSE(event::readWindowState(QJsonObject{{QStringLiteral("open"), QStringLiteral("yes")}}));
    // A response without its request id cannot be matched to a question, so it is refused.
    EXPECT_FALSE(event::readCloseResponse(QJsonObject{{QStringLiteral("accepted"), true}}));
    // A folder carries its children inside the payload, so reading has to go down into them.
    const auto node = event::readFileEntry(event::fileEntryPayload(FileEntry{
        QStringLiteral("d"),
        QStringLiteral("/d"),
        FileEntry::Kind::Directory,
        {FileEntry{QStringLiteral("a.wav"), QStringLiteral("/d/a.wav"), FileEntry::Kind::File, {}}}}));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->children.size(), 1);
}

TEST(WindowArguments, AddressesAreBuiltAndReadBack) {
    // Settings that are not given leave no trace in the address. For the documentation the
    // language is part of the path rather than a parameter.
    const struct {
        WindowArguments arguments;
        const char* url;
    } cases[] = {
        {{WindowKind::PowerSpectrum, Language::Fr, QStringLiteral("dark"), 512},
         "?powerSpectrum=1&fftSize=512&lang=fr&theme=dark"},
        {{WindowKind::PowerSpectrum, std::nullopt, std::nullopt, std::nullopt}, "?powerSpectrum=1"},
        {{WindowKind::AnalysisTable, Language::En, QStringLiteral("auto"), std::nullopt},
         "?analysisTable=1&lang=en&theme=auto"},
        {{WindowKind::Documentation, Language::En, QStringLiteral("light"), std::nullopt},
         "docs/en/index.html?theme=light"},
        {{WindowKind::Documentation, Language::Fr, std::nullopt, std::nullopt}, "docs/fr/index.html"},
    };
    // Checked in both directions, so the order of the parameters counts when the address is built:
    // page, size, language, theme.
    for (const auto& c : cases) {
        EXPECT_EQ(windowUrl(c.arguments), QString::fromUtf8(c.url));
        EXPECT_EQ(parseWindowUrl(QString::fromUtf8(c.url)), c.arguments) << c.url;
    }
}

TEST(WindowArguments, ValuesOutsideTheListsAreIgnored) {
    // Each bad value is dropped by itself; the page is still recognised.
    const WindowArguments read =
        parseWindowUrl(QStringLiteral("?powerSpectrum=1&fftSize=1000&lang=de&theme=sepia"));
    EXPECT_EQ(read.page, WindowKind::PowerSpectrum);
    EXPECT_FALSE(read.fftSize);
    EXPECT_FALSE(read.language);
    EXPECT_FALSE(read.theme);
    // Refused although it would read as the number 512: the text must have the exact form of a
    // listed size.
    EXPECT_FALSE(parseWindowUrl(QStringLiteral("?powerSpectrum=1&fftSize=0512")).fftSize);
    // When both pages are named, the analysis table wins.
    EXPECT_EQ(parseWindowUrl(QStringLiteral("?powerSpectrum=1&analysisTable=1")).page,
              WindowKind::AnalysisTable);
    // An empty address means the main window.
    EXPECT_EQ(parseWindowUrl(QString()).page, WindowKind::Main);
}

TEST(WindowTraits, LabelsSizesParentsAndTitles) {
    const WindowTraits& power = windowTraits(WindowKind::PowerSpectrum);
    EXPECT_EQ(power.label, QStringLiteral("power-spectrum"));
    EXPECT_EQ(power.size, QSize(860, 560));
    EXPECT_EQ(power.minimumSize, QSize(680, 420));
    // The spectrum window belongs to the main window, while the analysis table further down has no
    // parent.
    EXPECT_EQ(power.parentLabel, QStringLiteral("main"));
    EXPECT_TRUE(power.takesFocus);
    const WindowTraits& table = windowTraits(WindowKind::AnalysisTable);
    EXPECT_EQ(table.size, QSize(1120, 720));
    EXPECT_EQ(table.minimumSize, QSize(760, 520));
    EXPECT_FALSE(table.parentLabel);
    EXPECT_EQ(windowTraits(WindowKind::Documentation).minimumSize, QSize(1200, 650));
    EXPECT_EQ(windowKindForLabel(u"documentation"), WindowKind::Documentation);
    EXPECT_EQ(windowTitle(WindowKind::PowerSpectrum, Language::Fr),
              QStringLiteral("Kolibra - Densité spectrale"));
    EXPECT_EQ(windowTitle(WindowKind::AnalysisTable, Language::Fr),
              QStringLiteral("Kolibra - Tableau d'analyse"));
    EXPECT_EQ(windowTitle(WindowKind::AnalysisTable, Language::En),
              QStringLiteral("Kolibra - Analysis table"));
    // A version, when given, is added to the main window's title in brackets.
    EXPECT_EQ(windowTitle(WindowKind::Main, Language::En, QStringLiteral("1.3.0")),
              QStringLiteral("Kolibra (1.3.0)"));
}

// Answers the close request as the analysis table will: at once without unsaved changes, otherwise
// with the user's answer to its prompt.
class TestTableWindow : public QObject {
public:
    // Only Cancel refuses. The other two both agree to close and differ just in what they stand
    // for.
    enum class Answer { NothingUnsaved, No, Cancel };

    TestTableWindow(EventBus& bus, Answer answer) : m_bus(bus) {
        // The window is its own listening context, so its listener ends when it is destroyed.
        bus.listen(event::analysisTableCloseRequested, this, [this, answer](const QJsonValue& payload) {
            // A request without a readable id gets no answer.
            const auto id = event::readCloseRequested(payload);
            if (!id) {
                return;
            }
            requests.push_back(*id);
            const bool accepted = answer != Answer::Cancel;
            // The id goes back unchanged, because the handshake matches the response by it.
            m_bus.emitEvent(event::analysisTableCloseResponse, event::closeResponsePayload({accepted, *id}));
            if (accepted) {
                // Sent after the response, so the listeners hear the answer before they hear that
                // the window has closed.
                m_bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(false));
                open = false;
            }
        });
    }

    // The ids received, which shows whether the table was asked at all and how often.
    std::vector<QString> requests;
    // Read by the handshake's callback in the test below to tell whether there is a table to ask.
    bool open = true;

private:
    // Not owned: the bus has to outlive this window.
    EventBus& m_bus;
};

TEST(CloseHandshake, TheTableDecides) {
    // The first case is set to Cancel so that it would fail if the table were asked after all.
    const struct {
        bool tableExists;
        TestTableWindow::Answer answer;
        bool accepted;
    } cases[] = {
        {false, TestTableWindow::Answer::Cancel, true}, // no table: yes without asking
        {true, TestTableWindow::Answer::NothingUnsaved, true},
        {true, TestTableWindow::Answer::No, true},
        {true, TestTableWindow::Answer::Cancel, false},
    };
    for (const auto& c : cases) {
        // A new bus for each case keeps events from crossing over. It is declared first, so it is
        // destroyed after the window and the handshake that use it.
        EventBus bus;
        TestTableWindow table(bus, c.answer);
        CloseHandshake handshake(bus, [&] { return c.tableExists && table.open; });
        std::optional<bool> answer;
        handshake.ask([&](bool accepted) { answer = accepted; });
        // This holds without a table too: the callback is not run inside ask(), so callers can
        // rely on one order.
        EXPECT_FALSE(answer) << "answered through the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.accepted);
        EXPECT_EQ(table.requests.size(), c.tableExists ? 1u : 0u);
        // The table closes only if it existed and agreed; in the first case nobody asked it, so
        // the flag stays true.
        EXPECT_EQ(table.open, !(c.tableExists && c.accepted));
        EXPECT_FALSE(handshake.isWaiting());
    }
}

TEST(CloseHandshake, OnlyTheFirstResponseToTheCurrentIdCounts) {
    EventBus bus;
    CloseHandshake handshake(bus, [] { return true; });
    std::vector<bool> answers;
    // Filled by the listener below, since the test has to answer with the id that the handshake
    // made.
    QString id;
    QObject table;
    bus.listen(event::analysisTableCloseRequested, &table,
               [&](const QJsonValue& payload) { id = *event::readCloseRequested(payload); });
    handshake.ask([&](bool accepted) { answers.push_back(accepted); });
    // The request has to be delivered before the responses are sent, or the id would still be
    // empty.
    QCoreApplication::processEvents();
    ASSERT_FALSE(id.isEmpty());
    // Three responses in a row: one with another id is ignored, the refusal with the right id
    // settles the question, and the later acceptance comes too late.
    bus.emitEvent(event::analysisTableCloseResponse,
                  event::closeResponsePayload({true, QStringLiteral("1:old")}));
    bus.emitEvent(event::analysisTableCloseResponse, event::closeResponsePayload({false, id}));
    bus.emitEvent(event::analysisTableCloseResponse, event::closeResponsePayload({true, id}));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<bool>{false});
    // The handshake stops listening once it is settled, so old questions leave no listeners on the
    // bus.
    EXPECT_EQ(bus.listenerCount(event::analysisTableCloseResponse), 0);
}

TEST(CloseHandshake, RequestIdIsTimeColonBase36) {
    // The second number is written in base 36: 35 is the last single digit, z, and 36 * 36 = 1296
    // is the first number with three digits, 100.
    EXPECT_EQ(CloseHandshake::makeRequestId(1700000000000, 35), QStringLiteral("1700000000000:z"));
    EXPECT_EQ(CloseHandshake::makeRequestId(5, 36 * 36), QStringLiteral("5:100"));
}

} // namespace
} // namespace kolibra
