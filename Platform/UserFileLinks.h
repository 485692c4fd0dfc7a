// Where a user's file really is when its name is a symbolic link: a file the
// user names (a show file, the settings) is written where its links lead, so
// that the links stay as the user made them.
#pragma once

#include <string>

// The links of the last part of a path are followed one by one, as the
// kernel would follow them. Ends at the first path that is no link; it may
// not exist yet (a link to a file still to be made).
struct FollowedLinks {
    std::string target;       // the path that is no link
    std::string refusedLink;  // the link not followed, when one was refused
};

// The links at most followed: the kernel's own limit.
constexpr int kMaxFollowedLinks = 40;

// 0, or the errno why the path leads nowhere writable: EACCES for a link in a
// folder everyone may write to and only owners may delete from (/tmp) that
// neither this user nor the folder's owner made, which anyone could have
// planted there (the kernel's rule for protected links); ELOOP past
// kMaxFollowedLinks links; ENAMETOOLONG for a link's text of 4096 bytes or
// more; or what lstat or readlink said.
int FollowUserFileLinks(const std::string& path, FollowedLinks& out);
