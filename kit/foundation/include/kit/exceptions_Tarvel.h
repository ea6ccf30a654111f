// The kit's exception tree. Every class carries only its message text.
//
//   EAI                                  base of the user abort and the meta-path errors
//     EAIUserAbort                       the user cancelled the installation
//     EAICannotExpandContainerDirMV      %a or %c without the object it names
//     EAICannotExpandInstallDirMV        %i without an install driver
//   ECustomTarvelAbnormal
//     ETarvelAbnormal
//       ETrvlCompress, EtrcDiskFull, EtrcAborted     archive failures
//       EAPIRoutines                     Windows routines
//     IException                         translated messages (two constructors)
//       IEInstall, IEInstallNetLocNil, IEPathSpecifier, IEPathSpecifierList,
//       IEInstallContainer, IEContainerList, IECustomInstallFileList,
//       IENoTarvelPath, IEFileRelated, IEFileRel_NoNetLocation, IEFileContainer,
//       IEfcDuplicateFile, IECustomInstallFile, IEUninstallEXE,
//       IEInstallShellLink, IEShellLinkGroup, IEInstallShellLinkList,
//       IEFileGroupSelectForm
//   EIRCannotWriteValue                  a registry write failed
//   ENIL and its family                  net install location failures
//   ENIL_WriteDestFile, ENIL_FailLoadWININET, ENIL_FailLoadDLLProc
//
// The Program Manager errors (EAIPMError and its children, under an EAI of
// their own that is not this EAI) live with the Program Manager client, in
// kit/cmp_TProgramManager.h.
//
// Only the IException family translates its messages, in its constructors.
// Code that raises an EAI meta-path error translates the text itself; every
// other message stays English.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace kit {

// --- the EAI branch ----------------------------------------------------------
class EAI : public rtl::Exception {
    using rtl::Exception::Exception;
};

class EAIUserAbort : public EAI {
public:
    EAIUserAbort() : EAI(std::string("Installation aborted by the user")) {}
};

class EAICannotExpandContainerDirMV : public EAI {
    using EAI::EAI;
};
class EAICannotExpandInstallDirMV : public EAI {
    using EAI::EAI;
};

// --- abnormal conditions -----------------------------------------------------
class ECustomTarvelAbnormal : public rtl::Exception {
    using rtl::Exception::Exception;
};
class ETarvelAbnormal : public ECustomTarvelAbnormal {
    using ECustomTarvelAbnormal::ECustomTarvelAbnormal;
};
class ETrvlCompress : public ETarvelAbnormal {
    using ETarvelAbnormal::ETarvelAbnormal;
};
class EtrcDiskFull : public ETrvlCompress {
    using ETrvlCompress::ETrvlCompress;
};
class EtrcAborted : public ETrvlCompress {
    using ETrvlCompress::ETrvlCompress;
};
class EAPIRoutines : public ETarvelAbnormal {
    using ETarvelAbnormal::ETarvelAbnormal;
};

// --- translated messages -----------------------------------------------------
// Selects IException's formatting constructor: IEInstall(kit::fmt, "x %s", {a}).
struct TFormatTag {
    explicit TFormatTag() = default;
};
inline constexpr TFormatTag fmt{};

// A message that reaches the user in the current language. The plain
// constructor translates the text; the formatting one translates the template
// first and then puts the arguments in, so a translation table holds templates
// with their placeholders. A translated template that does not fit the
// arguments is not used: the English template is formatted instead.
class IException : public ECustomTarvelAbnormal {
public:
    explicit IException(std::string_view Msg);
    IException(TFormatTag, std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args);
};

class IEInstall : public IException {
    using IException::IException;
};
class IEInstallNetLocNil : public IEInstall {
    using IEInstall::IEInstall;
};
class IEPathSpecifier : public IException {
    using IException::IException;
};
class IEPathSpecifierList : public IException {
    using IException::IException;
};
class IEInstallContainer : public IException {
    using IException::IException;
};
class IEContainerList : public IException {
    using IException::IException;
};
class IECustomInstallFileList : public IException {
    using IException::IException;
};
class IENoTarvelPath : public IException {
    using IException::IException;
};
class IEFileRelated : public IException {
    using IException::IException;
};
class IEFileRel_NoNetLocation : public IEFileRelated {
    using IEFileRelated::IEFileRelated;
};
class IEFileContainer : public IException {
    using IException::IException;
};
class IEfcDuplicateFile : public IEFileContainer {
    using IEFileContainer::IEFileContainer;
};
class IECustomInstallFile : public IException {
    using IException::IException;
};
class IEUninstallEXE : public IException {
    using IException::IException;
};
class IEInstallShellLink : public IException {
    using IException::IException;
};
class IEShellLinkGroup : public IException {
    using IException::IException;
};
class IEInstallShellLinkList : public IException {
    using IException::IException;
};
class IEFileGroupSelectForm : public IException {
    using IException::IException;
};

// --- registry ----------------------------------------------------------------
class EIRCannotWriteValue : public rtl::Exception {
    using rtl::Exception::Exception;
};

// --- net install location ----------------------------------------------------
class ENIL : public rtl::Exception {
    using rtl::Exception::Exception;
};
class ENIL_OpenSession : public ENIL {
    using ENIL::ENIL;
};
class ENIL_OpenService : public ENIL {
    using ENIL::ENIL;
};
class ENIL_FailDataQuery : public ENIL {
    using ENIL::ENIL;
};
class ENIL_ReadFile : public ENIL {
    using ENIL::ENIL;
};
class ENIL_FileNotFound : public ENIL {
    using ENIL::ENIL;
};
class ENIL_FTP : public ENIL {
    using ENIL::ENIL;
};
class ENIL_FTPSetDir : public ENIL_FTP {
    using ENIL_FTP::ENIL_FTP;
};
class ENIL_FTPOpenFile : public ENIL_FTP {
    using ENIL_FTP::ENIL_FTP;
};
class ENIL_FTPCloseFile : public ENIL_FTP {
    using ENIL_FTP::ENIL_FTP;
};
class ENIL_HTTP : public ENIL {
    using ENIL::ENIL;
};
class ENIL_HTTPOpenFile : public ENIL_HTTP {
    using ENIL_HTTP::ENIL_HTTP;
};
class ENIL_HTTPSendRequest : public ENIL_HTTP {
    using ENIL_HTTP::ENIL_HTTP;
};
// Despite its prefix, a net install location error and not an IException.
class IENetList : public ENIL {
    using ENIL::ENIL;
};
class ENIL_WriteDestFile : public rtl::Exception {
    using rtl::Exception::Exception;
};
class ENIL_FailLoadWININET : public rtl::Exception {
    using rtl::Exception::Exception;
};
class ENIL_FailLoadDLLProc : public rtl::Exception {
    using rtl::Exception::Exception;
};

}  // namespace kit
