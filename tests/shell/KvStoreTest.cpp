/*
 * Tests the settings store at two levels: KvStore over an in-memory disk that counts writes, and
 * KvStoreFile with real JSON files in scratch directories. A change is visible to getItem at once
 * and reaches the backend later, through flush(), a timer, saveSettings or the destructor. A
 * damaged store still takes changes in memory, but its file stays as it is until saveSettings
 * replaces it. The last tests make the final rename fail and let two writers share one path.
 */
#include "shell/KvStore.h"

#include "MemoryKvBackend.h"
#include "QtPrinters.h"
#include "host/KvStoreFile.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a caller that
// compares contents should first make sure they are not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE needs a void function. The file is closed on return, so the
// bytes are on disk before a store reads them.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Reads through a new KvStoreFile, so the entries come from the file and not from the memory of a
// store under test.
KvEntries storedEntries(const QString& path) {
    return KvStoreFile(path).read().entries;
}

} // namespace

TEST(KvStore, WritesReachTheBackendTogetherAndReadsComeFromMemory) {
    auto disk = std::make_shared<MemoryKvBackend::Disk>();
    disk->entries = {{"kolibra-theme", "dark"}, {"kolibra-current-directory", "/data"}};
    KvStore store(std::make_unique<MemoryKvBackend>(disk));
    EXPECT_EQ(store.getItem("kolibra-theme"), QStringLiteral("dark"));
    EXPECT_EQ(store.getItem("kolibra-sidebar-width"), std::nullopt);

    // Forty changes to one key must end as a single write holding the last value, 299.
    for (int width = 260; width < 300; ++width) {
        store.setItem("kolibra-sidebar-width", QString::number(width));
    }
    store.removeItem("kolibra-current-directory");
    EXPECT_EQ(store.getItem("kolibra-sidebar-width"), QStringLiteral("299"));
    EXPECT_EQ(store.getItem("kolibra-current-directory"), std::nullopt);
    // No event loop has run since the changes, so the timer has had no chance to write them.
    EXPECT_EQ(disk->writes, 0);

    store.flush();
    EXPECT_EQ(disk->writes, 1);
    // The removed key is gone from the disk, and the theme, which was not touched, is still there.
    EXPECT_EQ(disk->entries, (KvEntries{{"kolibra-theme", "dark"}, {"kolibra-sidebar-width", "299"}}));
}

TEST(KvStore, PendingWritesAreFlushedByTheTimer) {
    auto disk = std::make_shared<MemoryKvBackend::Disk>();
    KvStore store(std::make_unique<MemoryKvBackend>(disk));
    store.setItem("kolibra-sidebar-width", "300");
    QElapsedTimer clock;
    clock.start();
    // Qt timers fire from the event loop, so a plain sleep would never trigger the write. The loop
    // stops at the first write or after five seconds.
    while (disk->writes == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The store is still alive here, so the value cannot have come from the flush in its
    // destructor.
    EXPECT_EQ(disk->entries.value("kolibra-sidebar-width"), QStringLiteral("300"));
}

TEST(KvStore, DamagedStoreIsLeftAloneUntilTheSettingsAreSaved) {
    auto disk = std::make_shared<MemoryKvBackend::Disk>();
    disk->damaged = true;
    KvStore store(std::make_unique<MemoryKvBackend>(disk));
    EXPECT_TRUE(store.isDamaged());

    store.setItem("kolibra-sidebar-width", "300");
    store.flush();
    EXPECT_EQ(disk->writes, 0);
    EXPECT_TRUE(disk->damaged);
    EXPECT_EQ(store.getItem("kolibra-sidebar-width"), QStringLiteral("300")); // the session still sees it

    // Writes at once, with no flush() needed, and takes the pending width along with the settings.
    store.saveSettings({{"kolibra-theme", "light"}});
    EXPECT_FALSE(store.isDamaged());
    EXPECT_EQ(disk->entries, (KvEntries{{"kolibra-sidebar-width", "300"}, {"kolibra-theme", "light"}}));

    // The damage is cleared, so ordinary changes reach the disk again.
    store.setItem("kolibra-sidebar-width", "310");
    store.flush();
    EXPECT_EQ(disk->entries.value("kolibra-sidebar-width"), QStringLiteral("310"));
}

TEST(KvStoreFile, KeepsTextsAcrossRuns) {
    const QString path = test::scratchDir("kv-roundtrip") + "/config/storage.json";
    {
        KvStore store(std::make_unique<KvStoreFile>(path));
        EXPECT_FALSE(store.isDamaged()); // no file yet
        // Accented letters and double quotes must survive the JSON encoding unchanged.
        store.setItem("kolibra-current-directory", QString::fromUtf8("/données/chauves-souris \"2026\""));
        store.setItem("kolibra-sidebar-width", "312.5");
    } // the destructor flushes
    KvStore again(std::make_unique<KvStoreFile>(path));
    EXPECT_EQ(again.getItem("kolibra-current-directory"),
              QString::fromUtf8("/données/chauves-souris \"2026\""));
    EXPECT_EQ(again.getItem("kolibra-sidebar-width"), QStringLiteral("312.5"));
    const QJsonDocument document = QJsonDocument::fromJson(fileBytes(path));
    EXPECT_TRUE(document.isObject());
}

TEST(KvStoreFile, DamagedFilesAreReportedAndNotOverwritten) {
    // Four kinds of damage: an object cut short, an array in place of an object, a number where a
    // text is expected, and bytes that are not UTF-8. The last has an explicit length because it
    // contains a zero byte.
    const QByteArray damaged[] = {"{\"kolibra-theme\": \"dark\"", "[\"kolibra-theme\"]",
                                  "{\"kolibra-theme\": 3}", QByteArray("\xff\xfe\x00", 3)};
    for (const QByteArray& bytes : damaged) {
        const QString path = test::scratchDir("kv-damaged") + "/storage.json";
        writeBytes(path, bytes);
        {
            KvStore store(std::make_unique<KvStoreFile>(path));
            EXPECT_TRUE(store.isDamaged()) << bytes.toStdString();
            EXPECT_EQ(store.getItem("kolibra-theme"), std::nullopt);
            store.setItem("kolibra-sidebar-width", "300");
            store.flush();
            // Byte for byte the same, so the damaged contents can still be recovered after a
            // flush.
            EXPECT_EQ(fileBytes(path), bytes);

            store.saveSettings({{"kolibra-theme", "light"}});
            EXPECT_FALSE(store.isDamaged());
        }
        EXPECT_EQ(storedEntries(path),
                  (KvEntries{{"kolibra-sidebar-width", "300"}, {"kolibra-theme", "light"}}));
    }
}

TEST(KvStoreFile, FailedFinalRenameLeavesThePreviousStoreIntact) {
    const QString dir = test::scratchDir("kv-rename");
    const QString path = dir + "/storage.json";
    KvEntries merged;
    // Puts a good file in place first, so that there is something for the failed write to spoil.
    KvStoreFile(path).write({{"kolibra-theme", "dark"}}, KvStoreBackend::WriteMode::KeepDamaged, merged);
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    bool failRename = true;
    QString renamedFrom;
    // Takes the place of the final rename. It captures failRename by reference, so the test can
    // let later writes succeed with the same store.
    auto replace = [&](const QString& source, const QString& target, QString& error) {
        renamedFrom = source;
        if (failRename) {
            // As if the program died or the disk filled up just before the rename.
            EXPECT_TRUE(QFile::exists(source));
            error = "simulated failure";
            return false;
        }
        // QFile::rename does not overwrite an existing file, so the target has to be removed
        // first.
        return QFile::remove(target) && QFile::rename(source, target);
    };
    KvStore store(std::make_unique<KvStoreFile>(path, replace));
    store.saveSettings({{"kolibra-theme", "light"}, {"kolibra-language", "fr"}});

    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(QFile::exists(renamedFrom)); // no temporary file left behind
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"storage.json"});
    // The failed write does not undo the change in memory.
    EXPECT_EQ(store.getItem("kolibra-theme"), QStringLiteral("light"));

    // The changes stay pending and go out with the next write that succeeds.
    failRename = false;
    store.setItem("kolibra-sidebar-width", "300");
    store.flush();
    EXPECT_EQ(storedEntries(path),
              (KvEntries{
                  {"kolibra-language", "fr"}, {"kolibra-sidebar-width", "300"}, {"kolibra-theme", "light"}}));
}

TEST(KvStoreFile, TwoInstancesWritingAtOnceLoseNothing) {
    const QString path = test::scratchDir("kv-instances") + "/storage.json";
    constexpr int writesEach = 40;
    auto writer = [&](const QString& prefix) {
        // Each writer has its own KvStoreFile, so the two share nothing but the path, as two
        // running programs would.
        KvStoreFile file(path);
        for (int i = 0; i < writesEach; ++i) {
            KvEntries merged;
            // The keys a0 to a39 and b0 to b39 never collide. A write that replaced the file
            // without merging the other writer's entries would lose some, and the total would fall
            // below 80.
            const auto result = file.write({{prefix + QString::number(i), QString::number(i)}},
                                           KvStoreBackend::WriteMode::KeepDamaged, merged);
            EXPECT_EQ(result, KvStoreBackend::WriteResult::Written);
        }
    };
    QFuture<void> first = QtConcurrent::run(writer, QStringLiteral("a"));
    QFuture<void> second = QtConcurrent::run(writer, QStringLiteral("b"));
    first.waitForFinished();
    second.waitForFinished();

    const KvStoreBackend::Snapshot snapshot = KvStoreFile(path).read();
    EXPECT_FALSE(snapshot.damaged);
    EXPECT_EQ(snapshot.entries.size(), 2 * writesEach);
}
