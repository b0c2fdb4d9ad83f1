// Labels and text views show outside text as written by construction: the app's sources make
// them in one place (platform/widgets/PlainLabel), and read HTML (for its plain words) in one
// other (platform/widgets/InertHtmlText). A label or text view made anywhere else, a subclass
// that is not plain from its constructor, a rich or guessing format set anywhere, or HTML read
// anywhere else fails.
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "SourceFiles.h"

namespace {

// Searches the text of the app's sources for code that could make a label or text view read
// markup. breaches() blanks comments and literals with codeOnly(), runs one pattern per forbidden
// form over the rest and returns an entry for each hit. One test feeds it snippets with known
// counts, to show that the patterns catch what they should and leave ordinary code alone. The
// other runs it over the app's sources and expects no entries.
const QSet<QString> kPlainPlace{QStringLiteral("platform/widgets/PlainLabel.cpp")};
// Exempt from the HTML pattern alone; the other patterns still apply to these files, whereas the
// plain place is skipped altogether.
const QSet<QString> kHtmlPlace{QStringLiteral("platform/widgets/InertHtmlText.h"),
                                    QStringLiteral("platform/widgets/InertHtmlText.cpp")};

// The source with comments and the insides of string and character literals blanked out
// (line breaks kept), so that only code is matched.
QString codeOnly(const QString &text)
{
    // Blanks are written to a copy of equal length while the scan reads the untouched text, so a
    // position in the result is the same position in the source.
    QString out = text;
    const qsizetype n = text.size();
    // The range excludes `to`, which may lie past the end when a literal or comment is not closed.
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < n; ++i)
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
    };
    // The loop has no step of its own: each branch must move i past what it has handled.
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // Stops at the line break, which stays as code; a comment on the last line runs to the
            // end.
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !text[i - 1].isLetterOrNumber())) {
            // A raw string ends only at its own delimiter: for R"re(a"b)re" the closing text is
            // )re", so the quote after a does not end it. Without this branch that quote would
            // pair up wrongly with later ones.
            const qsizetype open = text.indexOf(QLatin1Char('('), i);
            const QString close = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = text.indexOf(close, open);
            blank(i + 2, end < 0 ? n : end);
            i = end < 0 ? n : end + close.size();
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && text[i - 1].isDigit()))) {
            // Reached for a quote, or for an apostrophe not preceded by a digit, so the separator
            // in 1'000 opens no literal.
            qsizetype j = i + 1;
            // A backslash takes the next character with it, so \" does not close the string.
            // Stopping at the line break confines an unpaired quote to its own line.
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n'))
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            // The quotes themselves stay; just what is between them is blanked.
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

int lineOf(const QString &code, qsizetype at)
{
    return int(code.left(at).count(QLatin1Char('\n'))) + 1;
}

// The body of the function whose code follows `at`: from its first "{" to the matching "}".
QString bodyAfter(const QString &code, qsizetype at)
{
    // Expects text that has been through codeOnly(): a brace inside a string or comment would
    // upset the count.
    const qsizetype open = code.indexOf(QLatin1Char('{'), at);
    if (open < 0)
        return {};
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        // For "{ a { b } c }" the depth goes 1, 2, 1, 0, and the body ends at the last brace.
        depth += code[i] == QLatin1Char('{') ? 1 : code[i] == QLatin1Char('}') ? -1 : 0;
        if (depth == 0)
            return code.mid(open, i - open + 1);
    }
    // With no matching brace the rest of the text counts as the body.
    return code.mid(open);
}

// What breaks the rule in one source file, as "line: what" entries.
QStringList breaches(const QString &path, const QString &source)
{
    QStringList found;
    if (kPlainPlace.contains(path))
        return found;
    const QString code = codeOnly(source);
    static const QString views = QStringLiteral("QLabel|QTextEdit|QTextBrowser|QPlainTextEdit");
    // Both places marked %1 receive the class list from the single arg().
    static const QRegularExpression made(QStringLiteral(R"(\bnew\s+(%1)\b|\bmake_(?:unique|shared)\s*<\s*(%1)\s*>)").arg(views));
    // Needs a name straight after the type, so "QLabel m_title;" matches while "QLabel *label =
    // ..." does not: a pointer makes no label.
    static const QRegularExpression object(QStringLiteral(R"(\b(%1)[ \t]+[A-Za-z_]\w*[ \t]*[;({=])").arg(views));
    // A subclass's base construction, or a temporary: it must be made plain right there.
    static const QRegularExpression base(QStringLiteral(R"((?<![\w:])(QLabel|QTextEdit|QTextBrowser)[ \t]*[({])"));
    // Inherited constructors have no body in which makePlain(this) could be called.
    static const QRegularExpression inherited(QStringLiteral(R"(\busing\s+(QLabel|QTextEdit|QTextBrowser)\s*::)"));
    static const QRegularExpression format(QStringLiteral(R"(\bQt::(RichText|AutoText|MarkdownText)\b)"));
    // Qt parts that make labels of their own that guess the format.
    static const QRegularExpression guessing(
        QStringLiteral(R"(\b(QMessageBox|QInputDialog|QFormLayout|QToolTip|QErrorMessage|setToolTip|setWhatsThis)\b)"));
    // The bracket must follow the name directly, so setHtmlText(...) is not taken for
    // setHtml(...).
    static const QRegularExpression html(QStringLiteral(R"((->|\.)(setHtml|insertHtml|appendHtml)\s*\(|\bfromHtml\s*\()"));

    // For "new QLabel(text, parent)" on the first line of x.cpp the entry starts "x.cpp:1: made
    // outside" and ends "(new QLabel)".
    auto add = [&](const QRegularExpressionMatch &m, const QString &what) {
        found << QStringLiteral("%1:%2: %3 (%4)").arg(path).arg(lineOf(code, m.capturedStart())).arg(what, m.captured(0).simplified());
    };
    for (auto it = made.globalMatch(code); it.hasNext();)
        add(it.next(), QStringLiteral("made outside plainLabel()/plainTextView()"));
    for (auto it = object.globalMatch(code); it.hasNext();)
        add(it.next(), QStringLiteral("an object made outside plainLabel()/plainTextView()"));
    for (auto it = base.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // "new QLabel(" matches this pattern as well as the first one; skipping it keeps one
        // mistake from giving two entries.
        if (code.left(m.capturedStart()).trimmed().endsWith(QLatin1String("new")))
            continue; // counted above
        // The search starts after the bracket that opens the arguments, so for "QLabel(p) {
        // makePlain(this); }" it finds the constructor's body.
        if (!bodyAfter(code, m.capturedEnd()).contains(QLatin1String("makePlain(this)")))
            add(m, QStringLiteral("constructed without makePlain(this)"));
    }
    for (auto it = inherited.globalMatch(code); it.hasNext();)
        add(it.next(), QStringLiteral("inherited constructors cannot make it plain"));
    for (auto it = format.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Comparing a label's format with Qt::RichText merely reads it, so a constant right after
        // == or != is let through.
        const QString before = code.left(m.capturedStart()).trimmed();
        if (!before.endsWith(QLatin1String("==")) && !before.endsWith(QLatin1String("!=")))
            add(m, QStringLiteral("a format that reads markup"));
    }
    for (auto it = guessing.globalMatch(code); it.hasNext();)
        add(it.next(), QStringLiteral("makes a label that guesses the format"));
    if (!kHtmlPlace.contains(path)) {
        for (auto it = html.globalMatch(code); it.hasNext();)
            add(it.next(), QStringLiteral("HTML read outside InertHtmlText"));
    }
    return found;
}

} // namespace

TEST(PlainTextRuleTest, TheScanSeesEachWayOfMakingAGuessingLabel)
{
    struct Case
    {
        const char *code;
        // The exact number of entries: 0 guards against false alarms, and 1 also fails when two
        // patterns report the same code.
        int breaches;
    };
    const Case cases[] = {
        {"auto *l = new QLabel(text, parent);", 1},
        {"m_label = new QLabel;", 1},
        {"auto v = std::make_unique<QLabel>();", 1},
        {"QLabel m_title;", 1},
        {"QLabel label(text);", 1},
        {"auto *t = new QTextEdit(parent);", 1},
        {"auto *t = new QTextBrowser(parent);", 1},
        {"auto *t = new QPlainTextEdit(parent);", 1},
        {"class A : public QLabel\n{\npublic:\n    using QLabel::QLabel;\n};", 1},
        {"A::A(QWidget *p)\n    : QLabel(p)\n{\n    setWordWrap(true);\n}", 1},
        {"A::A(QWidget *p)\n    : QLabel(p)\n{\n    makePlain(this);\n}", 0},
        {"B::B(QWidget *p) : QTextEdit(p) { setReadOnly(true); }", 1},
        {"B::B(QWidget *p) : QTextEdit(p) { makePlain(this); }", 0},
        {"label->setTextFormat(Qt::RichText);", 1},
        {"label->setTextFormat(Qt::AutoText);", 1},
        {"if (label->textFormat() == Qt::RichText) return;", 0},
        {"QMessageBox::information(this, title, text);", 1},
        {"button->setToolTip(name);", 1},
        {"document.setHtml(html);", 1},
        {"view->setHtmlText(html);", 0},
        {"auto *l = plainLabel(parent, text);", 0},
        {"QLabel *label = cell->textLabel();", 0},
        {"qobject_cast<QLabel *>(w); QTextEdit::paintEvent(e);", 0},
        {"// new QLabel(text) once stood here\nauto *s = \"new QLabel\";", 0},
    };
    // The made-up path is in neither list of exempt places, so all the patterns run.
    for (const Case &c : cases)
        EXPECT_EQ(breaches(QStringLiteral("x.cpp"), QString::fromUtf8(c.code)).size(), c.breaches) << c.code;
}

TEST(PlainTextRuleTest, LabelsAndTextViewsAreMadeOnlyInTheirPlaces)
{
    QStringList found;
    // Records which files were visited, because a scan that read nothing would also find nothing.
    QSet<QString> seen;
    forEachAppSource([&](const QString &path, const QString &text) {
        seen.insert(path);
        found << breaches(path, text);
    });
    // The scan reads the app's sources, the two places among them.
    for (const QString &place : kPlainPlace + kHtmlPlace)
        ASSERT_TRUE(seen.contains(place)) << place.toStdString();
    // A lower bound that catches a walk which reached just part of the source tree.
    ASSERT_GT(seen.size(), 200);
    // Compared as one string, so a failure prints all the entries at once.
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}
