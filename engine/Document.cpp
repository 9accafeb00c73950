/*
 * Keeps a document's view list and each view's back pointer in step, and writes and reads a file
 * holding a signature and a version. Views leave through RemoveView or the destructor, and both
 * clear the back pointer before calling OnDetach. Saving and opening set the path only once they
 * have succeeded.
 */
#include "engine/Document.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/View.h"

CDocument::~CDocument() {
  for (CView* v : m_views) {
    v->m_pDocument = nullptr;
    v->OnDetach();
  }
}

void CDocument::AddView(CView* view) {
  if (view->m_pDocument == this) return;
  // A view belongs to one document at a time, so it gets OnDetach from the old one before joining
  // this one.
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
  view->OnDetach();
}

void CDocument::UpdateAllViews(CView* sender, int hint) {
  // By index: a view may detach itself (or another) while being told.
  for (std::size_t k = 0; k < m_views.size(); ++k) {
    CView* v = m_views[k];
    if (v != sender) v->OnUpdate(sender, hint);
  }
}

// Each RemoveView shortens the list by one, which ends the loop; views detach in reverse order of
// adding.
void CDocument::OnCloseDocument() {
  while (!m_views.empty()) RemoveView(m_views.back());
}

void CDocument::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (m_titleListener) m_titleListener();
}

namespace {
constexpr std::size_t kSignatureLength = sizeof CDocument::kFileSignature - 1;
}  // namespace

bool CDocument::OnSaveDocument(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::uint32_t version = kFileVersion;
  // Lowest byte first whatever the machine's byte order: version 1 is stored as 01 00 00 00.
  unsigned char bytes[4] = {static_cast<unsigned char>(version & 0xFF),
                            static_cast<unsigned char>(version >> 8 & 0xFF),
                            static_cast<unsigned char>(version >> 16 & 0xFF),
                            static_cast<unsigned char>(version >> 24 & 0xFF)};
  out.write(kFileSignature, kSignatureLength);
  out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  // Closing flushes the buffered bytes, so a write that fails only then still shows in the check
  // below.
  out.close();
  if (!out) return false;
  SetPathName(path);
  return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[kSignatureLength + 4];
  if (!in.read(head, sizeof head)) return false;
  if (std::memcmp(head, kFileSignature, kSignatureLength) != 0) return false;
  const auto* v = reinterpret_cast<const unsigned char*>(head + kSignatureLength);
  // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would not fit a
  // signed int.
  const std::uint32_t version = v[0] | v[1] << 8 | v[2] << 16 | static_cast<std::uint32_t>(v[3]) << 24;
  // Later versions may add to the file; this one knows only its own.
  if (version != kFileVersion) return false;
  SetPathName(path);
  return true;
}
