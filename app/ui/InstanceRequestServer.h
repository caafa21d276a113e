#pragma once
// Takes the requests of later starts on the GUI thread without ever waiting
// on a socket: a connection is accepted when the listening socket turns
// readable, its bytes are read as they arrive, and a request that is not
// complete by its deadline (or grows too large) is dropped. A slow or silent
// client therefore never holds the window.

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;
namespace app { class CInstanceRequest; class CSingleInstance; }

class CInstanceRequestServer : public QObject {
    Q_OBJECT
public:
    using FilesHandler = std::function<void(const std::vector<std::string>&)>;

    // Connections open at one time; more are closed at once.
    static constexpr std::size_t kMaxPending = 8;

    CInstanceRequestServer(app::CSingleInstance& instance, FilesHandler onFiles, QObject* parent = nullptr);
    ~CInstanceRequestServer() override;

    std::size_t PendingCount() const { return pending_.size(); }

private:
    struct Pending;
    void AcceptAll();
    void OnReadable(Pending* pending);
    void Drop(Pending* pending);

    app::CSingleInstance& instance_;
    FilesHandler onFiles_;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::map<Pending*, std::unique_ptr<Pending>> pending_;
};
