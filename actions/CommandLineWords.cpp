#include "actions/CommandLineWords.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool escapableInDoubleQuotes(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`');
}

} // namespace

CommandLineWords::Result CommandLineWords::split(const QString& text)
{
    Result result;
    QString word;
    bool inWord = false; // a word has begun, even an empty quoted one
    enum class Quote { None, Single, Double } quote = Quote::None;

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hasNext = i + 1 < text.size();
        switch (quote) {
        case Quote::Single:
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                word += c;
            break;
        case Quote::Double:
            if (c == QLatin1Char('"'))
                quote = Quote::None;
            else if (c == QLatin1Char('\\') && hasNext && escapableInDoubleQuotes(text.at(i + 1)))
                word += text.at(++i);
            else
                word += c;
            break;
        case Quote::None:
            if (isBlank(c)) {
                if (inWord)
                    result.words.append(word);
                word.clear();
                inWord = false;
                break;
            }
            inWord = true;
            if (c == QLatin1Char('\''))
                quote = Quote::Single;
            else if (c == QLatin1Char('"'))
                quote = Quote::Double;
            else if (c == QLatin1Char('\\') && hasNext)
                word += text.at(++i);
            else
                word += c;
            break;
        }
    }
    if (inWord)
        result.words.append(word);
    result.complete = quote == Quote::None;
    return result;
}
