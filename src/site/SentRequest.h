#pragma once

#include <QtGlobal>

#include <memory>

struct RestCall;

// The handle of one REST call in flight, so that its owner can cancel exactly its own call
// and never another screen's. A call that is followed by another (a fallback address) keeps
// the same handle, which then names the later request.
class SentRequest {
public:
    SentRequest();

    // Ties call to this handle; the id is filled in once the request is in flight.
    void attach(RestCall &call) const;
    // The HTTP client's id of the request; 0 before it went out or when nothing was sent.
    quint64 id() const { return *id_; }
    // Cancels the request when it is still in flight (its promise rejects as cancelled);
    // false when there was nothing to cancel. Either way the handle stays cancelled: a call
    // whose request was still being made ready (its file converted) is not to go out.
    bool cancel() const;
    bool isCancelled() const { return *cancelled_; }

private:
    std::shared_ptr<quint64> id_;
    std::shared_ptr<bool> cancelled_;
};
