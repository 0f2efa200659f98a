#pragma once
// Counts the runs of an element's event handler while it lives, keeping the
// handler the program set: that one runs first, then the count goes up.

#include <functional>

class TCountedHandler {
public:
    TCountedHandler(std::function<void()>& handler, int& count) : handler_(handler), kept_(handler) {
        handler_ = [kept = kept_, &count] {
            if (kept)
                kept();
            ++count;
        };
    }
    ~TCountedHandler() { handler_ = kept_; }
    TCountedHandler(const TCountedHandler&) = delete;
    TCountedHandler& operator=(const TCountedHandler&) = delete;

private:
    std::function<void()>& handler_;
    std::function<void()> kept_;
};
