/*
 * Turns the short-form options of `kvxdat add` into one event record. parse walks the arguments
 * once, collecting the time, step, end date, name and action, then checks how they combine and how
 * long the texts are, and only then fills an EvRecord field by field. parseAt and parseStep read
 * the values of --at and --every, and joinWords quotes the words after --run into one parameter
 * text, which parse both measures and stores. Each failure leaves a message in *error and returns
 * nothing.
 */
#include "kvxdat/ShortForm.h"

#include "events/EventType.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

bool isPlainWord(const QString& word)
{
    // A word made only of these characters goes out bare; any other word, the empty one included
    // since + needs one character, is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    return plain.match(word).hasMatch();
}

std::optional<QDateTime> parseAt(const QString& text)
{
    // The text is trimmed, then the formats are tried in order and the first valid result wins:
    // seconds are optional, and a T may stand in place of the space.
    for (const char* format : {"yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd'T'HH:mm:ss"}) {
        const QDateTime at = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (at.isValid())
            return at;
    }
    return std::nullopt;
}

// The amounts of one --every in the units the record stores; weeks are kept as days.
struct Step {
    qint64 months = 0;
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
};

std::optional<Step> parseStep(const QString& text, QString* error)
{
    // The whole-text check rejects anything before, between or after the number-unit pairs, so the
    // globalMatch loop below sees every character of the text.
    static const QRegularExpression whole(QStringLiteral("^(?:[0-9]+(?:mo|min|w|d|h))+$"));
    static const QRegularExpression part(QStringLiteral("([0-9]+)(mo|min|w|d|h)"));
    if (!whole.match(text).hasMatch()) {
        *error = QStringLiteral("--every wants numbers with units mo, w, d, h or min, such as 1d or 1mo2d, not \"%1\"").arg(text);
        return std::nullopt;
    }
    Step step;
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const qint64 n = match.captured(1).toLongLong(&ok);
        const QString unit = match.captured(2);
        // Repeated units add up: "1d2d" gives 3 days, and "1w1d" gives 8 days.
        qint64& into = unit == QLatin1String("mo") ? step.months
            : unit == QLatin1String("min")         ? step.minutes
            : unit == QLatin1String("h")           ? step.hours
                                                   : step.days;
        const qint64 add = unit == QLatin1String("w") ? n * 7 : n;
        // ok is false when the digits overflow 64 bits. Capping n at 10^9 keeps n * 7 from
        // overflowing, and each running total must stay within the 32-bit signed range.
        if (!ok || n > 1000000000 || into + add > 2147483647) {
            *error = QStringLiteral("--every %1 is too large").arg(text);
            return std::nullopt;
        }
        into += add;
    }
    // A step of only zeros, such as "0d" or "0h0min", is refused.
    if (step.months + step.days + step.hours + step.minutes == 0) {
        *error = QStringLiteral("--every needs a step longer than zero");
        return std::nullopt;
    }
    return step;
}

} // namespace

QString ShortForm::joinWords(const QStringList& words)
{
    QStringList out;
    for (const QString& word : words) {
        if (isPlainWord(word))
            out.append(word);
        else
            out.append(QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''));
    }
    return out.join(QLatin1Char(' '));
}

std::optional<EvRecord> ShortForm::parse(const QStringList& args, QString* error)
{
    std::optional<QDateTime> at;
    std::optional<Step> every;
    std::optional<QDate> until;
    std::optional<QString> name;
    QString sound;
    QString url;
    QString program;
    QStringList programArgs;
    QStringList actions;
    // Copies the next argument into *into and moves i past it. At the end of the list it names the
    // option that lacked its value.
    const auto value = [&](qsizetype& i, QString* into) {
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(args.at(i));
            return false;
        }
        *into = args.at(++i);
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args.at(i);
        QString text;
        if (option == QLatin1String("--at")) {
            if (!value(i, &text))
                return std::nullopt;
            at = parseAt(text);
            if (!at) {
                *error = QStringLiteral("--at wants \"YYYY-MM-DD HH:MM\", not \"%1\"").arg(text);
                return std::nullopt;
            }
        } else if (option == QLatin1String("--every")) {
            // parseStep has already written its own message into error.
            if (!value(i, &text) || !(every = parseStep(text, error)))
                return std::nullopt;
        } else if (option == QLatin1String("--until")) {
            if (!value(i, &text))
                return std::nullopt;
            until = QDate::fromString(text, Qt::ISODate);
            if (!until->isValid()) {
                *error = QStringLiteral("--until wants \"YYYY-MM-DD\", not \"%1\"").arg(text);
                return std::nullopt;
            }
        } else if (option == QLatin1String("--name")) {
            if (!value(i, &text))
                return std::nullopt;
            name = text;
        } else if (option == QLatin1String("--sound")) {
            if (!value(i, &sound))
                return std::nullopt;
        } else if (option == QLatin1String("--notify")) {
            // Each action option is recorded, so two different ones, or the same one twice, are
            // reported below by name.
            actions.append(option);
        } else if (option == QLatin1String("--url")) {
            if (!value(i, &url))
                return std::nullopt;
            actions.append(option);
        } else if (option == QLatin1String("--run")) {
            if (!value(i, &program))
                return std::nullopt;
            // Every argument left, even one that looks like an option, belongs to the program, so
            // --run has to come last.
            programArgs = args.mid(i + 1);
            actions.append(option);
            break;
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(option);
            return std::nullopt;
        }
    }
    // These checks run after the loop, so the other options may come in any order.
    if (!at) {
        *error = QStringLiteral("--at is missing: when is the event?");
        return std::nullopt;
    }
    if (!name || name->isEmpty()) {
        *error = QStringLiteral("--name is missing");
        return std::nullopt;
    }
    if (actions.size() > 1) {
        *error = QStringLiteral("give one of --notify, --url and --run, not %1").arg(actions.join(QStringLiteral(" and ")));
        return std::nullopt;
    }
    if (until && !every) {
        *error = QStringLiteral("--until is for an event that recurs (--every)");
        return std::nullopt;
    }
    // Only dates are compared, so an --until on the day of --at is allowed.
    if (until && *until < at->date()) {
        *error = QStringLiteral("--until is before --at");
        return std::nullopt;
    }
    const QString action = actions.value(0, QStringLiteral("--notify"));
    if (!sound.isEmpty() && action != QLatin1String("--notify")) {
        *error = QStringLiteral("--sound goes with a notification only");
        return std::nullopt;
    }
    // The widths are checked before any setter runs, so the message can give the limit. The
    // arguments are measured as the joined text, quotes included.
    if (name->size() > EvFieldCatalog::kTextWidth || url.size() > EvFieldCatalog::kTextWidth
        || program.size() > EvFieldCatalog::kTextWidth || sound.size() > EvFieldCatalog::kTextWidth
        || joinWords(programArgs).size() > EvFieldCatalog::kTextWidth) {
        *error = QStringLiteral("a name, URL, program, its arguments or sound may have at most %1 characters")
                     .arg(EvFieldCatalog::kTextWidth);
        return std::nullopt;
    }

    EvRecord record;
    const EventType type = action == QLatin1String("--url") ? EventType::OpenUrl
        : action == QLatin1String("--run")                  ? EventType::LaunchOpen
                                                            : EventType::Notification;
    const Step step = every.value_or(Step());
    // The setters are chained with &&, so the first one that fails skips the rest. Without
    // --every, the recurrence amounts are the zeros of a default Step.
    bool ok = record.setString(EvField::EvName, *name) && record.setDate(EvField::EvDate, at->date())
        && record.setTime(EvField::EvTime, at->time()) && record.setNumber(EvField::EvType, qint64(type))
        && record.setNumber(EvField::EvShutType, 0) && record.setBool(EvField::EvInactive, false)
        && record.setBool(EvField::EvDelete, false) && record.setBool(EvField::EvInterval, false)
        && record.setBool(EvField::EvRec, every.has_value()) && record.setNumber(EvField::EvRecMonths, step.months)
        && record.setNumber(EvField::EvRecDays, step.days) && record.setNumber(EvField::EvRecHours, step.hours)
        && record.setNumber(EvField::EvRecMinutes, step.minutes)
        && record.setBool(EvField::EVRecUseFinDate, until.has_value());
    if (until)
        ok = ok && record.setDate(EvField::EvRecFinDate, *until);
    if (type == EventType::OpenUrl)
        ok = ok && record.setString(EvField::EvURL, url);
    if (type == EventType::LaunchOpen)
        ok = ok && record.setString(EvField::EvPath, program) && record.setString(EvField::EvParam, joinWords(programArgs));
    if (!sound.isEmpty())
        ok = ok && record.setString(EvField::EvCS, sound);
    if (!ok) {
        *error = QStringLiteral("the event does not fit the event file");
        return std::nullopt;
    }
    return record;
}
