/*
 * Counts the live UnsyncedCommitScope objects in one static depth; commits sync only while it is
 * zero.
 */
#include "platform/replacement_file.h"

namespace tarnwick {

int UnsyncedCommitScope::depth_ = 0;

UnsyncedCommitScope::UnsyncedCommitScope() { ++depth_; }

UnsyncedCommitScope::~UnsyncedCommitScope() { --depth_; }

bool ReplacementFile::SyncsOnCommit() { return UnsyncedCommitScope::depth_ == 0; }

}  // namespace tarnwick
