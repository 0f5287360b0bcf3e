#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <typename T, typename E> class Promise;

// The outcome of one promise of a join: exactly one of the two is set.
template <typename T, typename E>
struct Settled {
    std::optional<T> value;
    std::optional<E> error;
    bool isFulfilled() const { return value.has_value(); }
};

namespace detail {

template <typename T, typename E>
struct PromiseState {
    std::optional<T> value;
    std::optional<E> error;
    std::vector<std::function<void(const PromiseState &)>> observers;

    bool settled() const { return value.has_value() || error.has_value(); }

    void notify()
    {
        auto pending = std::move(observers);
        observers.clear();
        for (auto &observer : pending)
            observer(*this);
    }
};

template <typename X> struct IsPromise : std::false_type {};
template <typename T, typename E> struct IsPromise<Promise<T, E>> : std::true_type {};

// Runs f on the next turn of the event loop of ctx's thread, unless ctx is gone by then.
template <typename F>
void deliver(QObject *ctx, F &&f)
{
    if (!ctx)
        return;
    QMetaObject::invokeMethod(ctx, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace detail

// Settles the promise it came with; the first settlement wins, later ones are ignored.
template <typename T, typename E>
class Resolver {
public:
    void fulfil(T value) const
    {
        if (state_->settled())
            return;
        state_->value.emplace(std::move(value));
        state_->notify();
    }
    void reject(E error) const
    {
        if (state_->settled())
            return;
        state_->error.emplace(std::move(error));
        state_->notify();
    }
    bool isSettled() const { return state_->settled(); }

private:
    friend class Promise<T, E>;
    explicit Resolver(std::shared_ptr<detail::PromiseState<T, E>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::PromiseState<T, E>> state_;
};

// A promise settled on the thread that owns it (the main thread, for the app). Every
// callback names a context object: the callback runs on a later turn of the event loop
// and is dropped when that object has been destroyed, so a closed screen is never called
// back. A dropped callback leaves the promise it would have settled pending.
template <typename T, typename E>
class Promise {
public:
    using Value = T;
    using Error = E;

    static std::pair<Promise, Resolver<T, E>> pending()
    {
        auto s = std::make_shared<detail::PromiseState<T, E>>();
        return {Promise(s), Resolver<T, E>(s)};
    }
    static Promise resolved(T value)
    {
        auto [p, r] = pending();
        r.fulfil(std::move(value));
        return p;
    }
    static Promise rejected(E error)
    {
        auto [p, r] = pending();
        r.reject(std::move(error));
        return p;
    }

    bool isPending() const { return !state_->settled(); }
    bool isFulfilled() const { return state_->value.has_value(); }
    bool isRejected() const { return state_->error.has_value(); }
    const T *value() const { return state_->value ? &*state_->value : nullptr; }
    const E *error() const { return state_->error ? &*state_->error : nullptr; }

    // f(const T&) returns a value U or a Promise<U, E>; the result is a Promise<U, E>.
    // A rejection passes through untouched.
    template <typename F>
    auto then(QObject *ctx, F &&f) const
    {
        using R = std::invoke_result_t<F, const T &>;
        static_assert(!std::is_void_v<R>, "then() needs a result; use done() for a side effect");
        using Next = std::conditional_t<detail::IsPromise<R>::value, R, Promise<R, E>>;
        static_assert(std::is_same_v<typename Next::Error, E>, "a chain keeps one failure type");
        auto [next, resolver] = Next::pending();
        QPointer<QObject> guard(ctx);
        observe([guard, resolver = resolver, f = std::forward<F>(f)](const Settled<T, E> &s) mutable {
            if (s.error) {
                resolver.reject(*s.error);
                return;
            }
            detail::deliver(guard.data(), [resolver, f = std::move(f), v = *s.value]() mutable {
                if constexpr (detail::IsPromise<R>::value) {
                    R inner = f(v);
                    inner.observe([resolver](const Settled<typename R::Value, E> &r) {
                        if (r.value)
                            resolver.fulfil(*r.value);
                        else
                            resolver.reject(*r.error);
                    });
                } else {
                    resolver.fulfil(f(v));
                }
            });
        });
        return next;
    }

    // f(const T&) for a side effect; returns this promise for further chaining.
    template <typename F>
    Promise done(QObject *ctx, F &&f) const
    {
        QPointer<QObject> guard(ctx);
        observe([guard, f = std::forward<F>(f)](const Settled<T, E> &s) mutable {
            if (s.value)
                detail::deliver(guard.data(), [f = std::move(f), v = *s.value]() mutable { f(v); });
        });
        return *this;
    }

    // f(const E&) when the promise is rejected.
    template <typename F>
    Promise catchError(QObject *ctx, F &&f) const
    {
        QPointer<QObject> guard(ctx);
        observe([guard, f = std::forward<F>(f)](const Settled<T, E> &s) mutable {
            if (s.error)
                detail::deliver(guard.data(), [f = std::move(f), e = *s.error]() mutable { f(e); });
        });
        return *this;
    }

    // f(const E&) returns a Promise<T, E> (or a T) that replaces a rejection.
    template <typename F>
    Promise recover(QObject *ctx, F &&f) const
    {
        using R = std::invoke_result_t<F, const E &>;
        auto [next, resolver] = pending();
        QPointer<QObject> guard(ctx);
        observe([guard, resolver = resolver, f = std::forward<F>(f)](const Settled<T, E> &s) mutable {
            if (s.value) {
                resolver.fulfil(*s.value);
                return;
            }
            detail::deliver(guard.data(), [resolver, f = std::move(f), e = *s.error]() mutable {
                if constexpr (detail::IsPromise<R>::value) {
                    f(e).observe([resolver](const Settled<T, E> &r) {
                        if (r.value)
                            resolver.fulfil(*r.value);
                        else
                            resolver.reject(*r.error);
                    });
                } else {
                    resolver.fulfil(f(e));
                }
            });
        });
        return next;
    }

    // f() once the promise is settled either way.
    template <typename F>
    Promise finally(QObject *ctx, F &&f) const
    {
        QPointer<QObject> guard(ctx);
        observe([guard, f = std::forward<F>(f)](const Settled<T, E> &) mutable {
            detail::deliver(guard.data(), [f = std::move(f)]() mutable { f(); });
        });
        return *this;
    }

    // Calls f synchronously when the promise settles (at once if it has). For the
    // platform's own plumbing only: it runs without a context object.
    void observe(std::function<void(const Settled<T, E> &)> f) const
    {
        auto adapt = [f = std::move(f)](const detail::PromiseState<T, E> &s) {
            f(Settled<T, E>{s.value, s.error});
        };
        if (state_->settled())
            adapt(*state_);
        else
            state_->observers.push_back(std::move(adapt));
    }

    // Waits for every promise to settle, fulfilled or rejected, and fulfils with their
    // outcomes in the order the promises were given. Never rejects.
    static Promise<QList<Settled<T, E>>, E> allSettled(const QList<Promise> &promises)
    {
        using Out = Promise<QList<Settled<T, E>>, E>;
        auto [joined, resolver] = Out::pending();
        if (promises.isEmpty()) {
            resolver.fulfil({});
            return joined;
        }
        struct Join {
            QList<Settled<T, E>> results;
            qsizetype remaining = 0;
        };
        auto join = std::make_shared<Join>();
        join->results.resize(promises.size());
        join->remaining = promises.size();
        for (qsizetype i = 0; i < promises.size(); ++i) {
            promises[i].observe([join, i, resolver = resolver](const Settled<T, E> &s) {
                join->results[i] = s;
                if (--join->remaining == 0)
                    resolver.fulfil(join->results);
            });
        }
        return joined;
    }

private:
    template <typename, typename> friend class Promise;
    explicit Promise(std::shared_ptr<detail::PromiseState<T, E>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::PromiseState<T, E>> state_;
};

} // namespace platform
