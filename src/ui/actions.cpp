#include "ui/actions.h"

#include <shobjidl.h>

#include <utility>

#include "common/text.h"
#include "common/winpath.h"
#include "engine/paths.h"
#include "engine/processes.h"

namespace vornel {

namespace {

// Releases a COM interface pointer when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (ptr_) ptr_->Release();
    }
    T* operator->() const { return ptr_; }
    T* get() const { return ptr_; }
    // For calls that store an owned reference. Use it while the pointer is null: a pointer already
    // held would be overwritten without being released.
    T** out() { return &ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};

// The dialog needs COM on this thread; it is left as it was found.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        // Every successful CoInitializeEx needs its CoUninitialize, even when COM was already
        // initialised on the thread (S_FALSE). A failed call, such as one refused for a different
        // threading model, must not be balanced.
        if (SUCCEEDED(result_)) CoUninitialize();
    }

private:
    HRESULT result_;
};

void pick_and_set_folder(InstallerApp& app) {
    const std::wstring start = picker_start_folder(app.options.dir);
    // A cancelled picker leaves the install folder as it was.
    if (auto chosen = pick_folder(to_wide(PICKER_TITLE), start)) app.options.dir = normalize_picked_folder(std::move(*chosen));
}

void launch(InstallerApp& app, tk::Context& ctx) {
    const Status launched = launch_app(app.options.dir);
    if (launched) {
        ctx.send_viewport_command(tk::ViewportCommand::Close);
        return;
    }
    // Whatever the done screen followed, a retry has to install the application again.
    app.screen = screen::Failed{Operation::Install, launched.error()};
}

}  // namespace

void start_operation(InstallerApp& app, Operation op, std::shared_ptr<tk::RepaintHandle> repaint,
                     const WorkerStarter& start_worker) {
    if (app.capture_path) return;
    SharedProgress record = new_progress_record();
    // The record is not moved into the job, because the working screen below must watch the same
    // one the worker fills.
    WorkerJob job{app.options, record, std::move(repaint), op};
    if (!start_worker(std::move(job))) {
        app.screen = screen::Failed{op, UserMessage{UNEXPECTED_FAILURE}};
        return;
    }
    // Set after the thread has started. The worker may already have written progress by then; the
    // screen finds it in the shared record.
    app.screen = screen::Working{op, 0.0f, std::move(record)};
}

std::wstring picker_start_folder(const std::wstring& dir) {
    // A parent that is present but empty counts as none.
    if (auto parent = parent_path(dir); parent && !parent->empty()) return *parent;
    return default_install_dir();
}

std::optional<std::wstring> pick_folder(const std::wstring& title, const std::wstring& start) {
    // Declared first so that it is destroyed last: the dialog and the shell items must be released
    // before COM is uninitialised.
    ComApartment apartment;
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    // The folder flag is added to the dialog's default options rather than replacing them. Without
    // it the dialog would pick files, so a failure here gives up.
    if (FAILED(dialog->GetOptions(&options)) || FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS)))
        return std::nullopt;
    dialog->SetTitle(title.c_str());  // a dialog without its title still picks a folder
    ComRef<IShellItem> start_item;
    // A start folder that does not exist yet (the default one before a first
    // install) leaves the dialog where the system opens it.
    if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(start_item.out()))))
        dialog->SetFolder(start_item.get());
    if (FAILED(dialog->Show(nullptr))) return std::nullopt;  // cancelled
    ComRef<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
    PWSTR path = nullptr;
    // Fails for an item without a file system path, such as a virtual folder; the result is then
    // none, as for a cancel.
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
    std::wstring folder(path);
    // The shell allocated the path with COM's allocator, so it is freed here once copied.
    CoTaskMemFree(path);
    return folder;
}

Screen finish_working(const screen::Working& working, ExitReport* exit_report) {
    std::optional<Result<Outcome>> outcome;
    // Starts as true so that a missing record ends like a poisoned one, on the failure screen.
    bool poisoned = true;
    if (working.progress) {
        auto guard = working.progress->lock();
        poisoned = guard.poisoned();
        // Leaves the record empty; moving from the optional alone would leave it holding a
        // moved-from result.
        if (!poisoned) outcome = std::exchange(guard->outcome, std::nullopt);
    }
    if (poisoned || !outcome) return screen::Failed{working.op, UserMessage{UNEXPECTED_FAILURE}};
    if (!outcome->ok()) return screen::Failed{working.op, outcome->error()};

    Outcome& done = outcome->value();
    // Taken after the record was unlocked: the two locks are never held together.
    if (done.self_delete && exit_report) {
        auto guard = exit_report->request.lock();
        // With a poisoned or absent exit report the request is dropped, and the done screen still
        // follows.
        if (!guard.poisoned()) *guard = std::move(done.self_delete);
    }
    return screen::Done{working.op, std::move(done.warnings)};
}

void apply_action(InstallerApp& app, tk::Context& ctx, UiAction action) {
    std::visit(
        [&](auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, action::Start>) {
                start_operation(app, a.op, ctx.repaint_handle(), start_detached_worker);
            } else if constexpr (std::is_same_v<A, action::PickFolder>) {
                pick_and_set_folder(app);
                // The picker opens while the key that asked for it is
                // down, and takes its release.
                ctx.modal_call_returned();
            } else if constexpr (std::is_same_v<A, action::GoTo>) {
                app.screen = std::move(a.screen);
            } else if constexpr (std::is_same_v<A, action::Launch>) {
                launch(app, ctx);
            } else if constexpr (std::is_same_v<A, action::Close>) {
                ctx.send_viewport_command(tk::ViewportCommand::Close);
            }
        },
        action);
}

}  // namespace vornel
