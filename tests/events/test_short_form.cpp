// The short form of `kvxdat add`, and the checks every outside change of the
// table makes.
#include "actions/CommandLineWords.h"
#include "events/EvTable.h"
#include "events/EventEdits.h"
#include "kvxdat/ShortForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Either error is set and fields is empty, or error is empty and fields holds the event.
struct Parsed {
    QString error;
    QJsonObject fields;
};

// The fields of the parsed event, as `kvxdat dump` would show them.
Parsed parse(const QStringList& args)
{
    Parsed parsed;
    // On failure no record comes back and the reason is written into error.
    const std::optional<EvRecord> record = ShortForm::parse(args, &parsed.error);
    if (record) {
        // Storing the record into a fresh one-row table, posting it and listing it yields the
        // stored names and JSON forms, such as EVRecUseFinDate and dates as text.
        EvTable table;
        table.append();
        EventEdits::storeInto(table, *record);
        table.post();
        parsed.fields = QJsonDocument::fromJson(EventEdits::list(table)).array().at(0).toObject();
    }
    return parsed;
}

TEST(ShortForm, BuildsTheEventOrSaysWhatIsWrong)
{
    const QStringList base{"--at", "2027-01-31 09:00", "--name", "Stand-up"};
    // Only the fields named in expected are compared, and errors match by prefix, so any words
    // after that prefix may change freely.
    struct Case {
        QStringList args;
        QJsonObject expected; // fields that must have these values
        QString error; // or the start of the error
    } cases[] = {
        {base, {{"EvDate", "2027-01-31"}, {"EvTime", "09:00:00"}, {"EvType", 0}, {"EvRec", false}, {"EvName", "Stand-up"}}, {}},
        {{"--name", "T", "--at", "2027-01-31T09:00:30"}, {{"EvTime", "09:00:30"}}, {}},
        {base + QStringList{"--every", "1d"}, {{"EvRec", true}, {"EvRecDays", 1}, {"EvRecMonths", 0}, {"EvRecHours", 0}, {"EvRecMinutes", 0}}, {}},
        {base + QStringList{"--every", "1mo2d"}, {{"EvRecMonths", 1}, {"EvRecDays", 2}}, {}},
        {base + QStringList{"--every", "2w3d"}, {{"EvRecDays", 17}}, {}},
        {base + QStringList{"--every", "1h30min"}, {{"EvRecHours", 1}, {"EvRecMinutes", 30}}, {}},
        {base + QStringList{"--every", "1d", "--until", "2027-03-01"}, {{"EVRecUseFinDate", true}, {"EvRecFinDate", "2027-03-01"}}, {}},
        {base + QStringList{"--notify", "--sound", "/usr/share/sounds/ding.wav"}, {{"EvType", 0}, {"EvCS", "/usr/share/sounds/ding.wav"}}, {}},
        {base + QStringList{"--url", "https://example.org/"}, {{"EvType", 7}, {"EvURL", "https://example.org/"}}, {}},
        {base + QStringList{"--run", "backup", "--all", "My Files"}, {{"EvType", 1}, {"EvPath", "backup"}, {"EvParam", "--all 'My Files'"}}, {}},
        {base + QStringList{"--run", "true"}, {{"EvType", 1}, {"EvParam", QJsonValue::Null}}, {}},
        {{"--name", "x"}, {}, "--at is missing"},
        {{"--at", "2027-01-31 09:00"}, {}, "--name is missing"},
        {{"--at", "2027-02-30 09:00", "--name", "x"}, {}, "--at wants"},
        {{"--at", "tomorrow", "--name", "x"}, {}, "--at wants"},
        {{"--at"}, {}, "--at needs a value"},
        {base + QStringList{"--every", "1m"}, {}, "--every wants"},
        {base + QStringList{"--every", "0d"}, {}, "--every needs a step longer than zero"},
        {base + QStringList{"--every", "-1d"}, {}, "--every wants"},
        {base + QStringList{"--every", "99999999999d"}, {}, "--every 99999999999d is too large"},
        {base + QStringList{"--until", "2027-03-01"}, {}, "--until is for an event that recurs"},
        {base + QStringList{"--every", "1d", "--until", "2026-03-01"}, {}, "--until is before --at"},
        {base + QStringList{"--url", "u", "--notify"}, {}, "give one of"},
        {base + QStringList{"--url", "u", "--sound", "s"}, {}, "--sound goes with a notification only"},
        {base + QStringList{"--colour", "red"}, {}, "unknown option \"--colour\""},
        {{"--at", "2027-01-31 09:00", "--name", QString(257, QLatin1Char('n'))}, {}, "a name, URL"},
    };
    // For example, --every 2w3d stores 2 × 7 + 3 = 17 in EvRecDays, and --run backup --all 'My
    // Files' keeps the program in EvPath and quotes the word with a space in EvParam.
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(QLatin1Char(' '))));
        const Parsed parsed = parse(c.args);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(parsed.error.startsWith(c.error)) << qPrintable(parsed.error);
            continue;
        }
        ASSERT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(parsed.fields.value(it.key()), it.value()) << qPrintable(it.key());
        QString unused;
        // Each accepted event must also get no complaint from EventEdits::problemWith.
        EXPECT_TRUE(EventEdits::problemWith(*ShortForm::parse(c.args, &unused)).isEmpty());
    }
}

// The program splits the parameters back into the words given after --run.
TEST(ShortForm, ProgramArgumentsComeBackAsTheSameWords)
{
    // Quotes, shell characters, an empty word, tabs, line breaks and non-ASCII letters, which
    // plain space-joining would lose.
    const QList<QStringList> cases{
        {"plain", "--flag=1", "a/b.c"},
        {"two words", "it's", "\"quoted\"", "back\\slash", "$HOME", "*", "a;b|c>d", ""},
        {"tab\there", "line\nbreak", "ünïcödé"},
    };
    for (const QStringList& words : cases) {
        // split must undo joinWords: it reports complete and returns exactly the original list,
        // empty word included.
        const CommandLineWords::Result split = CommandLineWords::split(ShortForm::joinWords(words));
        EXPECT_TRUE(split.complete);
        EXPECT_EQ(split.words, words) << qPrintable(ShortForm::joinWords(words));
    }
}

} // namespace
