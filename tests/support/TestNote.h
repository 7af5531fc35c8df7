#pragma once
// A plain one-off note for the tests of the data file and of what is kept beside it.

#include "notes/CAlarm.h"

#include <string>

inline CAlarm TestNote(const std::string& key, const std::string& text)
{
    CAlarm n;
    n.m_key = key;
    n.m_text = text;
    n.m_alarm = DateTime(46000.5);
    n.m_rect = {1, 2, 3, 4};
    return n;
}
