// The notification-area icon as the logic sees it: one of 13 pictures (0 rest, 1-9 unread
// count, 10 ten or more, 11 checking, 12 reminder), a hint and its visibility. The state is
// kept even where the desktop has no notification area, so it can be read in tests.
#pragma once

#include <QString>

class TrayView {
public:
    enum : int { Rest = 0, TenOrMore = 10, Checking = 11, Reminder = 12, PictureCount = 13 };
    virtual ~TrayView() = default;
    virtual void setPicture(int index) = 0;
    virtual int picture() const = 0;
    virtual void setHint(const QString& hint) = 0;
    virtual QString hint() const = 0;
    virtual void setTrayVisible(bool visible) = 0;
    virtual bool isTrayVisible() const = 0;
};
