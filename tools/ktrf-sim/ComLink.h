#pragma once

#include <QString>

namespace ktrf::simtool {

// The link comN in the port list's link folder that gives the pseudo-terminal its COM number.
// It is removed when the object goes, unless it has been replaced by something else.
class ComLink {
public:
    static constexpr int kFirstFree = 200;

    ComLink() = default;
    ~ComLink();
    ComLink(const ComLink&) = delete;
    ComLink& operator=(const ComLink&) = delete;

    // Links `target` as comN: N = `number` when it is 1..255, else the lowest free number
    // from kFirstFree up. A number that has a link (in any letter case) is taken. False with
    // `error` set when that fails.
    bool create(const QString& target, int number, QString& error);
    void remove();
    int number() const { return number_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    QString target_;
    int number_ = 0;
};

} // namespace ktrf::simtool
