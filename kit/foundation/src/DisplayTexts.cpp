// Which texts of which component a user reads.
//
//   every control      caption and hint, except the value kinds below
//   edit, memo, combo box, spin edit
//                      no caption: their text is a value the user edits
//   notebook page      no caption: it is the name the notebook finds it by
//   memo               its lines, as one block
//   list box, combo box, radio group
//                      each item (a file list box's items are file names: kept)
//   radio group's own buttons
//                      nothing: the group's items give their captions
//   list view          each column caption
//   menu item          its caption (separator lines kept)
//   anything else      nothing (dialog titles, filters, file names are no display texts)
#include "DisplayTexts.h"

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/FileCtrl.h>
#include <vcl/Menus.h>
#include <vcl/Spin.h>
#include <vcl/StdCtrls.h>

namespace kit::texts {
namespace {

template <typename Get, typename Set>
void Translate(const TTextMap& Text, Get&& get, Set&& set)
{
    std::string value = get();
    std::string translated = Text(value);
    if (translated != value)
        set(std::move(translated));
}

bool CaptionIsValue(const vcl::TControl& Control)
{
    return dynamic_cast<const vcl::TEdit*>(&Control) || dynamic_cast<const vcl::TComboBox*>(&Control) ||
           dynamic_cast<const vcl::TSpinEdit*>(&Control) || dynamic_cast<const vcl::TPage*>(&Control);
}

void TranslateItems(vcl::TControlItems& Items, const TTextMap& Text)
{
    for (int i = 0; i < Items.Count(); ++i)
        Translate(
            Text, [&] { return Items[i]; }, [&](std::string v) { Items.SetStrings(i, std::move(v)); });
}

void TranslateControl(vcl::TControl& Control, const TTextMap& Text, const TLinesMap& Lines)
{
    auto* radio = dynamic_cast<vcl::TRadioButton*>(&Control);
    if (radio && dynamic_cast<vcl::TRadioGroup*>(radio->Parent()))
        return;
    if (!CaptionIsValue(Control))
        Translate(
            Text, [&] { return Control.Text(); }, [&](std::string v) { Control.SetText(v); });
    Translate(
        Text, [&] { return Control.Hint(); }, [&](std::string v) { Control.SetHint(v); });

    if (auto* memo = dynamic_cast<vcl::TMemo*>(&Control)) {
        const rtl::TStringList lines = memo->Lines();
        const rtl::TStringList translated = Lines(lines);
        if (translated.Text() != lines.Text())
            memo->SetLines(translated);
    } else if (auto* listView = dynamic_cast<vcl::TListView*>(&Control)) {
        for (int i = 0; i < listView->ColumnCount(); ++i)
            Translate(
                Text, [&] { return listView->Column(i).Caption; },
                [&](std::string v) { listView->SetColumnCaption(i, v); });
    } else if (auto* listBox = dynamic_cast<vcl::TListBox*>(&Control)) {
        if (!dynamic_cast<vcl::TFileListBox*>(listBox))
            TranslateItems(listBox->Items(), Text);
    } else if (auto* comboBox = dynamic_cast<vcl::TComboBox*>(&Control)) {
        TranslateItems(comboBox->Items(), Text);
    } else if (auto* radioGroup = dynamic_cast<vcl::TRadioGroup*>(&Control)) {
        TranslateItems(radioGroup->Items(), Text);
    }
}

}  // namespace

void TranslateDisplayTexts(rtl::TComponent& Component, const TTextMap& Text, const TLinesMap& Lines)
{
    if (auto* control = dynamic_cast<vcl::TControl*>(&Component)) {
        TranslateControl(*control, Text, Lines);
    } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(&Component)) {
        if (!item->IsLine())
            Translate(
                Text, [&] { return item->Caption(); }, [&](std::string v) { item->SetCaption(v); });
    }
}

}  // namespace kit::texts
