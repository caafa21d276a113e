/*
 * Turns connections of later program starts into calls of the files handler, driven by Qt's socket
 * and timer signals. AcceptAll gives an accepted connection a read notifier and a deadline timer
 * and files both in pending_ under the entry's own address. OnReadable advances the request, and
 * Drop ends it on failure, on completion or when its time runs out. The signals carry the map key,
 * which is looked up before it is used.
 */
#include "app/ui/InstanceRequestServer.h"

#include "app/InstanceRequest.h"
#include "app/SingleInstance.h"
#include "platform/Log.h"

#include <QSocketNotifier>
#include <QTimer>

struct CInstanceRequestServer::Pending {
    std::unique_ptr<app::CInstanceRequest> request;
    std::unique_ptr<QSocketNotifier> notifier;   // destroyed before the request closes its descriptor
    std::unique_ptr<QTimer> deadline;

    ~Pending() {
        notifier.reset();
        deadline.reset();
    }
};

CInstanceRequestServer::CInstanceRequestServer(app::CSingleInstance& instance, FilesHandler onFiles, QObject* parent)
    : QObject(parent), instance_(instance), onFiles_(std::move(onFiles)) {
    // Without a listening descriptor no notifier is made and the object stays idle; the destructor
    // then deletes a null pointer, which does nothing.
    if (instance_.ListenFd() < 0) return;
    listenNotifier_ = new QSocketNotifier(instance_.ListenFd(), QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &CInstanceRequestServer::AcceptAll);
}

CInstanceRequestServer::~CInstanceRequestServer() {
    delete listenNotifier_;
    pending_.clear();
}

void CInstanceRequestServer::AcceptAll() {
    while (std::unique_ptr<app::CInstanceRequest> request = instance_.AcceptRequest()) {
        if (pending_.size() >= kMaxPending) {
            plat::Log(plat::LogLevel::Warning, "Too many starts at once: a request of a later start is refused");
            continue;   // closed as it goes out of scope
        }
        auto pending = std::make_unique<Pending>();
        Pending* key = pending.get();
        pending->notifier = std::make_unique<QSocketNotifier>(request->Fd(), QSocketNotifier::Read);
        connect(pending->notifier.get(), &QSocketNotifier::activated, this, [this, key] { OnReadable(key); });
        pending->deadline = std::make_unique<QTimer>();
        pending->deadline->setSingleShot(true);
        connect(pending->deadline.get(), &QTimer::timeout, this, [this, key] {
            plat::Log(plat::LogLevel::Warning, "A later start did not finish its request in time; it is dropped");
            Drop(key);
        });
        // The time left is read here because the next line moves the request away and leaves the
        // local pointer null.
        pending->deadline->start(request->MillisLeft());
        pending->request = std::move(request);
        pending_.emplace(key, std::move(pending));
        // Bytes that came with the connection are read now.
        OnReadable(key);
    }
}

void CInstanceRequestServer::OnReadable(Pending* pending) {
    auto it = pending_.find(pending);
    if (it == pending_.end()) return;
    app::CInstanceRequest& request = *pending->request;
    switch (request.Read()) {
    case app::CInstanceRequest::State::Waiting:
        return;
    case app::CInstanceRequest::State::Failed:
        Drop(pending);
        return;
    case app::CInstanceRequest::State::Complete: {
        request.Answer();
        // Kept in a local, since Drop destroys the request. The handler comes last, when this
        // connection is already off the map and no longer counts against kMaxPending.
        const std::vector<std::string> files = request.Files();
        Drop(pending);
        if (onFiles_) onFiles_(files);
        return;
    }
    }
}

void CInstanceRequestServer::Drop(Pending* pending) {
    auto it = pending_.find(pending);
    if (it == pending_.end()) return;
    // From inside the notifier's or the timer's own signal: end them later.
    it->second->notifier->setEnabled(false);
    it->second->deadline->stop();
    // deleteLater keeps both objects alive until control is back in the event loop, while erase
    // frees the entry and its request at once.
    it->second->notifier.release()->deleteLater();
    it->second->deadline.release()->deleteLater();
    pending_.erase(it);
}
