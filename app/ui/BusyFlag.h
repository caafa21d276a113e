#pragma once
// Sets a flag for the life of the object. A handler that runs a modal loop
// (a question, a dialog) marks itself busy with one, so that a second entry
// from an event handled inside the loop sees it and stays out.

class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};
