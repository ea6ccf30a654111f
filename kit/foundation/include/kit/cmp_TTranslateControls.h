// cmp_TTranslateControls: controls that carry their text's GLID (Windows build).
//
//   TGLIDControl      the GLID a translatable control carries
//   TTranslateLabel   a label with a GLID
//   TTranslateBitBtn  a picture button with a GLID
//
// How the translator treats them (cmp_TTranslator): a GLID above 0 gives the
// caption the target language's text of that GLID (the caption stays when
// the target has none); a GLID of 0 translates caption and hint by their
// texts like any control; a negative GLID keeps every text as it is.
#pragma once

#include <cstdint>

#include <vcl/Buttons.h>
#include <vcl/StdCtrls.h>

namespace kit {

class TGLIDControl {
public:
    std::int32_t GLID = 0;  // 0: none

protected:
    TGLIDControl() = default;
    ~TGLIDControl() = default;
};

class TTranslateLabel : public vcl::TLabel, public TGLIDControl {
public:
    explicit TTranslateLabel(rtl::TComponent* Owner) : vcl::TLabel(Owner) {}
};

class TTranslateBitBtn : public vcl::TBitBtn, public TGLIDControl {
public:
    explicit TTranslateBitBtn(rtl::TComponent* Owner) : vcl::TBitBtn(Owner) {}
};

}  // namespace kit
