#pragma once
// The render side of the core-driver emulation for a device context: the
// per-job store behind its escapes and the bytes its documents become.
//
// A printed document in the printer's language:
//   PostScript  a DSC header, "%%BeginProlog", a minimal prolog, then each
//               page's pass-through bytes between "%%Page:" and "showpage"
//   PCL 5       a PJL job entering PCL, per page the text runs at their
//               positions (cursor in dots, font height, bold) and a form
//               feed, then the closing universal exit, "@PJL EOJ" and the
//               universal exit again
//   PCL XL      a PJL job entering PCL XL, the stream header, a session of
//               pages whose text runs are Text operators, the end of the
//               session and the PJL end of job.
// Texts outside Latin-1 become "?".

#include <cstdint>
#include <memory>
#include <vector>

#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/Gdi.h"

namespace coredriver {

std::vector<uint8_t> RenderDocument(const plat::PrintedDocument& document, uint64_t pdlFlags);

// A store (trusted with the internal-job mark on a context the plug-in
// made) as the context's escape handler and the renderer of its documents;
// null for a context that is not one of ours.
std::shared_ptr<JobDataStore> AttachRenderSide(HDC deviceContext, uint64_t pdlFlags);

}  // namespace coredriver
