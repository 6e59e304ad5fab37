/*
 * Puts dialogs, the clock and operating-system calls behind three replaceable objects, with Qt
 * versions in place until something else is installed. The free functions reach them through
 * dialogs(), clock() and system(), which follow the current pointers at the moment of the call, so
 * a replacement counts from the next call on. Texts are UTF-8 in std::string outside and QString
 * inside, converted by qs and ss at this border. EventPacer and the program-folder functions stand
 * apart from the three objects: the first rations calls of process_events, the second builds paths
 * from one folder that can be overridden.
 */
#include "platform/ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <cstdlib>

#include "platform/database.h"

namespace platform {
namespace {

// The file list of a chooser with its sizes and dates in the program's
// locale: the window system's file model writes them in the locale of the
// environment ("2.93 KiB", "30 Dec 2026"), and the type of a folder or a
// drive in English whatever the translation ("Folder"), while names, the
// types of files (from the MIME database) and the chooser's own texts
// already follow the program's locale and translation.
class LocalisedFileList final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Asks the file model first and rewrites only the display text of three columns. Icons,
    // alignment and the other roles pass through unchanged, as does the name column.
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        const int column = index.column();
        if (role != Qt::DisplayRole || (column != size_column && column != type_column && column != date_column))
            return shown;
        // Gives null when the source is not a QFileSystemModel; the text is then shown as the
        // model wrote it.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // A folder has no size: the model leaves the cell empty.
        if (!files || shown.toString().isEmpty()) return shown;
        // The index belongs to this proxy, and the file model understands only its own indexes,
        // hence the mapping.
        const QFileInfo file = files->fileInfo(mapToSource(index));
        if (column == type_column) {
            if (!file.isDir()) return shown;
            // A root is a directory too, so it is told apart inside the folder case: "/" gives
            // 驱动器, "/home" gives 文件夹.
            return file.isRoot() ? QStringLiteral("驱动器") : QStringLiteral("文件夹");
        }
        // QLocale() is the default that use_default_locale sets. A file of 3000 bytes is 3000 /
        // 1024, shown as 2.93 with the unit in that locale's form.
        if (column == size_column) return QLocale().formattedDataSize(file.size());
        return QLocale().toString(file.lastModified(), QLocale::ShortFormat);
    }

private:
    // The column order of QFileSystemModel: 0 is the name, then size, type and date of last
    // change.
    static constexpr int size_column = 1;
    static constexpr int type_column = 2;
    static constexpr int date_column = 3;
};

// Decides in run_chooser what may be selected and whether the dialog opens or saves.
enum class ChooserKind { Folder, OpenFile, SaveFile };

// The chooser drawn by Qt itself (a native one would speak the locale of the
// environment), named "FileChooser".
std::optional<std::string> run_chooser(QWidget* parent, const std::string& title, const std::string& start_folder,
                                       const std::string& filter, ChooserKind kind) {
    QFileDialog chooser(parent, qs(title), qs(start_folder));
    chooser.setObjectName(QStringLiteral("FileChooser"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // A proxy model works only in the dialog that Qt draws, so the option above must be set first.
    // The chooser is the proxy's parent and deletes it.
    chooser.setProxyModel(new LocalisedFileList(&chooser));
    switch (kind) {
    case ChooserKind::Folder:
        chooser.setFileMode(QFileDialog::Directory);
        // Takes effect only together with the Directory mode set just before.
        chooser.setOption(QFileDialog::ShowDirsOnly);
        break;
    case ChooserKind::OpenFile:
        chooser.setFileMode(QFileDialog::ExistingFile);
        break;
    case ChooserKind::SaveFile:
        // AnyFile admits a name that does not exist yet. With AcceptSave the dialog itself asks
        // before an existing file is accepted.
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    // Without a filter the dialog lists files of any name; choose_folder passes an empty one.
    if (!filter.empty()) chooser.setNameFilter(qs(filter));
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = chooser.selectedFiles();
    // An accepted dialog without a name counts as cancelled, so a caller that gets a value has a
    // path that is not empty.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return ss(chosen.front());
}

class QtDialogs final : public Dialogs {
public:
    MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text, MessageIcon icon,
                              MessageButtons buttons) override {
        QMessageBox box(parent);
        box.setWindowTitle(qs(title));
        box.setText(qs(text));
        switch (icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        // The standard buttons must exist before setButtonText can caption them, and
        // setDefaultButton likewise picks among existing ones. The "&" marks the letter that works
        // with Alt.
        if (buttons != MessageButtons::Ok) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setButtonText(QMessageBox::Yes, QStringLiteral("是(&Y)"));
            box.setButtonText(QMessageBox::No, QStringLiteral("否(&N)"));
            box.setDefaultButton(buttons == MessageButtons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
            // Whatever is not Yes counts as No. Escape and closing the box also end here, because
            // Qt takes a box's single No button as its escape button.
            return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
        box.exec();
        // A notice has one outcome, however the box was closed.
        return MessageAnswer::Ok;
    }

    std::optional<std::string> input_text(QWidget* parent, const std::string& title, const std::string& prompt,
                                          const std::string& initial, bool masked) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(qs(title));
        dialog.setLabelText(qs(prompt));
        dialog.setTextValue(qs(initial));
        dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        // Cancelling gives no value, while confirming an empty field gives an empty string;
        // callers can tell the two apart.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ss(dialog.textValue());
    }

    std::optional<double> input_number(QWidget* parent, const std::string& title, const std::string& prompt,
                                       double initial, int decimals) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(qs(title));
        dialog.setLabelText(qs(prompt));
        // The number is shown and typed with a decimal point, as every number
        // of the program, whatever the environment's locale.
        dialog.setLocale(QLocale::c());
        dialog.setInputMode(QInputDialog::DoubleInput);
        // Decimals and range come before the value, because the spin box rounds and clamps what it
        // is given. Under Qt's defaults of 2 decimals and a maximum of 99.99, an initial 250.125
        // would turn into 99.99.
        dialog.setDoubleDecimals(decimals);
        dialog.setDoubleRange(-1e12, 1e12);
        dialog.setDoubleValue(initial);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.doubleValue();
    }

    std::optional<std::string> choose_folder(QWidget* parent, const std::string& title,
                                             const std::string& start_folder) override {
        return run_chooser(parent, title, start_folder, {}, ChooserKind::Folder);
    }

    std::optional<std::string> choose_open_file(QWidget* parent, const std::string& title,
                                                const std::string& start_folder, const std::string& filter) override {
        return run_chooser(parent, title, start_folder, filter, ChooserKind::OpenFile);
    }

    std::optional<std::string> choose_save_file(QWidget* parent, const std::string& title,
                                                const std::string& start_folder, const std::string& filter) override {
        return run_chooser(parent, title, start_folder, filter, ChooserKind::SaveFile);
    }

    std::optional<FontChoice> choose_font(QWidget* parent, const FontChoice& initial) override {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(qs(initial.face), initial.size), parent);
        if (!ok) return std::nullopt;
        // FontChoice holds a family and a point size only, so a weight or style picked in the
        // dialog is not passed on.
        return FontChoice{ss(font.family()), font.pointSize()};
    }
};

class QtClock final : public Clock {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

// Hands a file or an address to the desktop's opener, xdg-open, without
// waiting for it. Qt's own opener runs the same on X11 and Wayland, but
// other window-system plugins have none (a till on linuxfb or eglfs, the
// offscreen one): this one works whatever plugin the program runs on.
// False when it is not installed or does not start.
bool run_desktop_opener(const QString& file_or_url) {
    // Searches the PATH and gives an empty string when nothing is found. A true result below means
    // that the opener started, not that it managed to show the target.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {file_or_url});
}

class QtSystem final : public System {
public:
    bool open_in_browser(const std::string& file_or_url) override {
        const QString target = qs(file_or_url);
        if (QFileInfo::exists(target)) {
            // Made absolute so that the path does not depend on the working directory of the
            // program that receives it. Qt's opener is tried only when xdg-open did not start.
            const QString file = QFileInfo(target).absoluteFilePath();
            return run_desktop_opener(file) || QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        }
        // A path (absolute or relative) that names no file: nothing to open.
        const QUrl url(target);
        // An address without a scheme, such as a bare host name, is relative as well and is
        // refused.
        if (url.isRelative() || url.isLocalFile()) return false;
        return run_desktop_opener(url.toString(QUrl::FullyEncoded)) || QDesktopServices::openUrl(url);
    }
    bool start_program(const std::string& program, const std::vector<std::string>& arguments) override {
        QStringList args;
        for (const auto& a : arguments) args << qs(a);
        // No shell is involved: an argument with spaces stays one argument. True means that the
        // program started and says nothing about how it ended.
        return QProcess::startDetached(qs(program), args);
    }
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    void exit_program(int code) override { std::exit(code); }
    // Alternates event passes with short sleeps until the time is up. A slow handler can make the
    // wait longer than asked; zero or a negative number returns at once without an event pass.
    void delay_ms(int milliseconds) override {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns immediately when nothing is pending; without this sleep the
            // loop would keep a processor core busy.
            QThread::msleep(5);
        }
    }
};

QtDialogs real_dialogs;
QtClock real_clock;
QtSystem real_system;
// The three current pointers are never null: they start at the real objects, and the setters put
// those back for nullptr.
Dialogs* current_dialogs = &real_dialogs;
Clock* current_clock = &real_clock;
System* current_system = &real_system;
// Empty means no override; otherwise it ends in "/", which set_program_folder sees to.
std::string folder_override;

}  // namespace

Dialogs& dialogs() { return *current_dialogs; }
Clock& clock() { return *current_clock; }
System& system() { return *current_system; }
// Only the pointer is stored, so a replacement must stay alive until the next call of the setter.
void set_dialogs(Dialogs* replacement) { current_dialogs = replacement ? replacement : &real_dialogs; }
void set_clock(Clock* replacement) { current_clock = replacement ? replacement : &real_clock; }
void set_system(System* replacement) { current_system = replacement ? replacement : &real_system; }

MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text, MessageIcon icon,
                          MessageButtons buttons) {
    return dialogs().message_box(parent, title, text, icon, buttons);
}

bool ask_yes_no(QWidget* parent, const std::string& title, const std::string& text, MessageIcon icon,
                MessageAnswer default_answer) {
    // The default is No only when asked for; any other answer, Ok included, makes Yes the default.
    const MessageButtons buttons =
        default_answer == MessageAnswer::No ? MessageButtons::YesNoDefaultNo : MessageButtons::YesNo;
    return dialogs().message_box(parent, title, text, icon, buttons) == MessageAnswer::Yes;
}

QDateTime now() { return clock().now(); }

void process_events() {
    // Pending events may start any handler, with statements on other
    // connections: never while this thread holds a transaction's locks
    // (they would wait on them), and only on the thread that runs the
    // windows.
    QCoreApplication* application = QCoreApplication::instance();
    // The null test stands first because the thread test reads the application object.
    if (!application || transaction_open_on_this_thread() || QThread::currentThread() != application->thread())
        return;
    QCoreApplication::processEvents();
}

namespace {
// A steady clock does not jump when the machine's time is set, and it ignores a Clock installed
// with set_clock.
long long steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Counting starts here, so work that ends within the first interval causes no event pass.
EventPacer::EventPacer(int interval_ms) : started_ms_(steady_ms()), interval_ms_(interval_ms) {}

void EventPacer::tick() {
    if (steady_ms() - started_ms_ < interval_ms_) return;
    process_events();
    // Read again after the pass, so that the handlers' own time is not counted. With an interval
    // of 40, a pass from 1040 to 1100 makes the next one due at 1140, not at 1080.
    started_ms_ = steady_ms();
}

void exit_program(int code) { system().exit_program(code); }
void delay_ms(int milliseconds) { system().delay_ms(milliseconds); }

std::string convert_host_name(const std::string& host) { return host; }

std::string program_folder() {
    if (!folder_override.empty()) return folder_override;
    // The application's folder is known only once the application object exists; before that the
    // working directory stands in.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The root folder "/" already ends in a slash and must not get a second one.
    if (!dir.endsWith('/')) dir += '/';
    return ss(dir);
}

// "/srv/data" is stored as "/srv/data/" so that names can be appended directly. An empty folder
// stays empty and lifts the override.
void set_program_folder(const std::string& folder) {
    folder_override = folder;
    if (!folder_override.empty() && folder_override.back() != '/') folder_override += '/';
}

// Plain joining: the relative part should not begin with "/", since the folder already ends in
// one.
std::string program_path(const std::string& relative) { return program_folder() + relative; }

// With an application object this is the real executable, whatever set_program_folder says; the
// override matters only in the fallback.
std::string program_file() {
    if (QCoreApplication::instance()) return ss(QCoreApplication::applicationFilePath());
    return program_folder() + "plattero";
}

}  // namespace platform
