#pragma once

#include "site/HttpErrorHandler.h"

#include <utility>
#include <variant>

// The outcome of a call that reports through a completion instead of a promise: a value,
// or the failure value of the app.
template <typename T>
class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(HttpErrorHandler error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return outcome_.index() == 0; }
    bool isFailure() const { return outcome_.index() == 1; }
    const T *value() const { return std::get_if<0>(&outcome_); }
    const HttpErrorHandler *error() const { return std::get_if<1>(&outcome_); }

private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> index, V &&v) : outcome_(index, std::forward<V>(v))
    {
    }
    std::variant<T, HttpErrorHandler> outcome_;
};
