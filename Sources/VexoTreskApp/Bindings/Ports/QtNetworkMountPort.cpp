/*
 * Mounts network locations on detached threads and brings the mount service's password and
 * question prompts back to the main thread. Each mount() call registers a stop source, starts a
 * thread that runs mountNetworkLocation with a DialogInteraction, and posts the result to the main
 * thread as a queued call. The prompts block the mount thread through a blocking queued call until
 * a dialog has answered on the main thread. All threads and queued calls share one Shared, which
 * holds the providers, an alive flag and the running mounts' stop sources. The destructor clears
 * alive and requests stop on each of those sources.
 */
#include "VexoTreskApp/Bindings/Ports/QtNetworkMountPort.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "VexoTreskApp/Views/Sheets/ConnectToServer/NetworkCredentialsDialog.h"

namespace vexo::app {

using vexo::mounts::MountResult;
using vexo::mounts::PasswordAnswer;
using vexo::mounts::PasswordRequest;
using vexo::mounts::QuestionRequest;

// Held through shared_ptr by the port, by each mount thread and by each queued completion, so it
// outlives the port. After the port is gone, alive tells those holders to skip their work.
struct QtNetworkMountPort::Shared {
    std::atomic<bool> alive{true};
    std::mutex mutex;
    WindowProvider window;
    LanguageProvider language;
    // One stop source per mount in flight. mount() adds it before the thread starts, and that
    // thread removes it once the mount returns.
    std::vector<std::stop_source> running;

    QWidget* parentWindow()
    {
        // Locked like the setters, so a provider is never called while another thread replaces it.
        const std::lock_guard lock(mutex);
        return window ? window() : nullptr;
    }
    VexoLanguage currentLanguage()
    {
        const std::lock_guard lock(mutex);
        // English when no language provider is set.
        return language ? language() : VexoLanguage::en;
    }
};

namespace {

using Shared = QtNetworkMountPort::Shared;

// Runs `job` on the main thread and waits for it; false when the port went away first.
bool onMainThreadWaiting(const std::shared_ptr<Shared>& shared, const std::function<void()>& job)
{
    // With no application object or a destroyed port, nothing is posted and the caller keeps its
    // default answer.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !shared->alive) {
        return false;
    }
    bool ran = false;
    // The mount thread sleeps until the job has run on the application's thread. That is why the
    // lambda may capture this frame by reference. Alive is checked again inside because the port
    // can be destroyed between posting and running.
    QMetaObject::invokeMethod(
        application,
        [&] {
            if (shared->alive) {
                job();
                ran = true;
            }
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

PasswordAnswer askPasswordOnMainThread(Shared& shared, const PasswordRequest& request)
{
    // QPointer, because exec() runs a nested event loop in which the parent window, and this
    // dialog with it, may be deleted.
    QPointer<NetworkCredentialsDialog> dialog
        = new NetworkCredentialsDialog(request, shared.currentLanguage(), shared.parentWindow());
    dialog->exec();
    // The window, and the dialog with it, may have gone while the question waited.
    if (!dialog) {
        return {};
    }
    PasswordAnswer answer = dialog->takeAnswer();
    // Deleted here, so each prompt leaves no child behind under the studio window.
    delete dialog.data();
    return answer;
}

std::optional<int> askQuestionOnMainThread(Shared& shared, const QuestionRequest& request)
{
    // Same QPointer guard as the password dialog, for the same nested event loop.
    QPointer<QMessageBox> box = new QMessageBox(shared.parentWindow());
    box->setObjectName(QStringLiteral("networkMountQuestion"));
    box->setWindowTitle(QStringLiteral("VexoTresk"));
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(request.message));
    // Window modality needs a parent window to be modal to.
    if (box->parentWidget()) {
        box->setWindowModality(Qt::WindowModal);
    }
    std::vector<QPushButton*> buttons;
    // Buttons are added in the order of request.choices, so a button's index in `buttons` is its
    // choice's index.
    for (const std::string& choice : request.choices) {
        buttons.push_back(box->addButton(QString::fromStdString(choice), QMessageBox::ActionRole));
    }
    // No default: an unknown host key is the user's call, never Return's.
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
    }
    box->exec();
    if (!box) {
        return std::nullopt;
    }
    // Stays empty unless clickedButton() is one of the choice buttons. With choices {"Accept",
    // "Reject"}, clicking Reject gives 1.
    std::optional<int> chosen;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (box->clickedButton() == buttons[index]) {
            chosen = static_cast<int>(index);
        }
    }
    delete box.data();
    return chosen;
}

// The mount service's callbacks, called on the mount thread. Each one blocks that thread until the
// main thread has an answer.
class DialogInteraction : public vexo::mounts::MountInteraction {
public:
    explicit DialogInteraction(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    PasswordAnswer askPassword(const PasswordRequest& request) override
    {
        PasswordAnswer answer;
        // If the port is gone or there is no application, answer stays default-constructed.
        onMainThreadWaiting(shared_, [&] { answer = askPasswordOnMainThread(*shared_, request); });
        return answer;
    }

    std::optional<int> askQuestion(const QuestionRequest& request) override
    {
        std::optional<int> chosen;
        onMainThreadWaiting(shared_, [&] { chosen = askQuestionOnMainThread(*shared_, request); });
        return chosen;
    }

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace

QtNetworkMountPort::QtNetworkMountPort(WindowProvider window, LanguageProvider language)
    : shared_(std::make_shared<Shared>())
{
    shared_->window = std::move(window);
    shared_->language = std::move(language);
}

QtNetworkMountPort::~QtNetworkMountPort()
{
    // Cleared before anything else, so prompts not yet run and completions not yet delivered are
    // skipped.
    shared_->alive = false;
    const std::lock_guard lock(shared_->mutex);
    // Under the mutex, so no mount thread is erasing its entry while stops are requested.
    for (std::stop_source& source : shared_->running) {
        source.request_stop();
    }
}

void QtNetworkMountPort::setWindowProvider(WindowProvider window)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->window = std::move(window);
}

void QtNetworkMountPort::setLanguageProvider(LanguageProvider language)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->language = std::move(language);
}

void QtNetworkMountPort::mount(const std::string& url, std::string typedPassword,
                               std::function<void(MountResult)> completion)
{
    // Copies of a stop_source share one stop state. The copy in `running` and the copy in the
    // thread therefore compare equal, and both see the stop.
    std::stop_source stop;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->running.push_back(stop);
    }
    // The thread owns the password through this shared_ptr and wipes it once the mount has
    // returned.
    auto password = std::make_shared<std::string>(std::move(typedPassword));
    vexo::mounts::wipe(typedPassword);
    // Detached: a mount may wait minutes on a dead host, and quitting must not wait for it.
    std::thread([shared = shared_, url, password, completion = std::move(completion), stop] {
        DialogInteraction interaction(shared);
        const MountResult result
            = vexo::mounts::mountNetworkLocation(url, std::move(*password), interaction, stop.get_token());
        vexo::mounts::wipe(*password);
        {
            const std::lock_guard lock(shared->mutex);
            // Removes only this mount's entry, matched by its shared stop state.
            std::erase_if(shared->running, [&stop](const std::stop_source& each) { return each == stop; });
        }
        // The result goes back as a queued call on the application's thread. Alive is checked both
        // when posting and when the call runs.
        if (QCoreApplication* application = QCoreApplication::instance(); application && shared->alive) {
            QMetaObject::invokeMethod(
                application,
                [shared, completion, result] {
                    if (shared->alive && completion) {
                        completion(result);
                    }
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace vexo::app
