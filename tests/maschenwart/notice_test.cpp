// "maschenwart --meldung TEXT", the message window the desktop menu's launcher shows its errors
// in: the text taken out of the arguments, and the box that shows it.

#include "maschenwart/notice.h"
#include "maschenwart_u/maschenwart_u.h"
#include "types/error.h"
#include "types/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace kj {
namespace {

// The arguments as main gets them: text that takeNotice may move, ended by a null pointer.
class Arguments {
public:
    explicit Arguments(const QStringList& words) {
        for (const QString& word : words) {
            words_.push_back(word.toStdString());
        }
        for (std::string& word : words_) {
            pointers_.push_back(word.data());
        }
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(words_.size());
    }
    int& count() { return count_; }
    char** values() { return pointers_.data(); }
    // What is left for Qt, checked to end in the null pointer.
    QStringList left() const {
        QStringList words;
        for (int i = 0; i < count_; ++i) {
            words.append(QString::fromStdString(pointers_[static_cast<std::size_t>(i)]));
        }
        if (pointers_[static_cast<std::size_t>(count_)] != nullptr) {
            words.append(QStringLiteral("<no end>"));
        }
        return words;
    }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

} // namespace

class NoticeTest : public QObject {
    Q_OBJECT

private slots:
    void takesTheTextOutOfTheArguments();
    void aMissingTextIsAWrongCall();
    void showsTheTextInTheErrorBox();
};

void NoticeTest::takesTheTextOutOfTheArguments() {
    struct Case {
        QStringList Arguments;
        std::optional<QString> Text;
        QStringList Left; // for Qt
    };
    const QString program = QStringLiteral("maschenwart");
    const QString option = QStringLiteral("--meldung");
    const QString style = QStringLiteral("-style");
    const QString blank = QStringLiteral("a b");
    const std::vector<Case> cases = {
        {{program, option, QStringLiteral("Ordner /h kann nicht angelegt werden")},
         QStringLiteral("Ordner /h kann nicht angelegt werden"),
         {program}},
        // A text that reads like one of Qt's options is no option of Qt's.
        {{program, style, blank, option, QStringLiteral("-reverse"), QStringLiteral("-platform"),
          QStringLiteral("offscreen")},
         QStringLiteral("-reverse"),
         {program, style, blank, QStringLiteral("-platform"), QStringLiteral("offscreen")}},
        {{program, option, QStringLiteral("--help")}, QStringLiteral("--help"), {program}},
        {{program, style, blank}, std::nullopt, {program, style, blank}},
    };
    // Each case as one line, so that a failure names its case.
    const auto line = [](const QStringList& arguments, const std::optional<QString>& text,
                         const QStringList& left) {
        return arguments.join(QLatin1Char('|')) + QStringLiteral(" -> ") +
               text.value_or(QStringLiteral("<none>")) + QStringLiteral(", left ") +
               left.join(QLatin1Char('|'));
    };
    for (const Case& c : cases) {
        Arguments call(c.Arguments);
        const std::optional<std::string> notice = takeNotice(call.count(), call.values());
        std::optional<QString> text;
        if (notice) {
            text = QString::fromStdString(*notice);
        }
        QCOMPARE(line(c.Arguments, text, call.left()), line(c.Arguments, c.Text, c.Left));
    }
}

// Said before any window is tried, so without a display too: a wrong call as the command line's.
void NoticeTest::aMissingTextIsAWrongCall() {
    Arguments call({QStringLiteral("maschenwart"), QStringLiteral("--meldung")});
    QString message;
    try {
        takeNotice(call.count(), call.values());
    } catch (const TError& error) {
        message = QString::fromStdString(error.what());
    }
    QCOMPARE(message, QStringLiteral("Option --meldung braucht einen Wert"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KJ_MASCHENWART_PATH), {QStringLiteral("--meldung")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(),
             QByteArray("maschenwart: Option --meldung braucht einen Wert\n") +
                 QByteArray::fromStdString(texts::windowUsage()));
}

void NoticeTest::showsTheTextInTheErrorBox() {
    // A folder's name as the launcher hands it on: bytes, here one that is no UTF-8.
    const std::string text = "Ordner /home/j\xE4ger/Knotenjagd kann nicht angelegt werden";
    QString title;
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int windows = 0;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            shown = box->text();
            icon = box->icon();
            for (const QWidget* widget : QApplication::topLevelWidgets()) {
                windows += widget->isVisible() ? 1 : 0;
            }
            box->button(QMessageBox::Ok)->click();
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close();
        }
    });
    TDialogs dialogs;
    showNotice(dialogs, text);
    QCOMPARE(shown, QStringLiteral("Ordner /home/jäger/Knotenjagd kann nicht angelegt werden"));
    QCOMPARE(title, QStringLiteral("Fehler"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(windows, 1);
}

} // namespace kj

QTEST_MAIN(kj::NoticeTest)
#include "notice_test.moc"
