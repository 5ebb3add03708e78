#pragma once

namespace qx::test {

// True in a Windows test run under Wine. Wine's profile functions rewrite
// the whole file on every write and let root write a read-only file, so the
// few checks of real Windows behaviour that rely on those are skipped there.
bool UnderWine();

}  // namespace qx::test
