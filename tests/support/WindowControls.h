#pragma once
// The controls every window finds by id, with their kinds: one table for the French script
// (built in) and the English one (res.dll). A window test that needs a control's place
// asks the built window for it; this table says which controls there are.

#include "res/ResourceScript.h"

#include <vector>

struct WindowControl {
    int dialog;
    int id;
    ControlKind kind;
};

inline const std::vector<WindowControl>& WindowControls()
{
    using K = ControlKind;
    static const std::vector<WindowControl> table{
        // The note window.
        {137, 1039, K::BitmapButton}, {137, 1040, K::BitmapButton}, {137, 1042, K::BitmapButton},
        {137, 1043, K::BitmapButton}, {137, 1044, K::BitmapButton}, {137, 1046, K::BitmapButton},
        {137, 1045, K::BitmapButton}, {137, 3, K::BitmapButton},    {137, 4, K::BitmapButton},
        {137, 5, K::BitmapButton},    {137, 1098, K::TimePicker},   {137, 1051, K::DropDown},
        {137, 1079, K::Edit},         {137, 1084, K::Spin},         {137, 1096, K::DatePicker},
        {137, 1097, K::TimePicker},   {137, 1112, K::Label},        {137, 1080, K::Edit},
        {137, 1085, K::Spin},         {137, 1052, K::DropDown},     {137, 1113, K::Label},
        {137, 1000, K::MultiEdit},
        // The pause dialog.
        {282, 1114, K::Radio}, {282, 1115, K::Radio}, {282, 1116, K::Edit}, {282, 1117, K::Spin},
        {282, 1, K::PushButton}, {282, 2, K::PushButton},
        // The calendar.
        {258, 1097, K::MonthCalendar},
        // The name-day page and window.
        {265, 1104, K::CheckBox}, {265, 1105, K::TimePicker}, {265, 1103, K::PushButton},
        {266, 1107, K::BitmapButton}, {266, 1096, K::Edit}, {266, 1003, K::Edit}, {266, 1004, K::Edit},
        {266, 1005, K::Edit}, {266, 1006, K::Edit}, {266, 1108, K::PushButton},
    };
    return table;
}
