// The stamp a work folder's holder leaves in its owner file, and what it tells of whether that
// holder may still be running.
#include "shared/work_folder_owner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lentora {
namespace {

// A fixed stamp with every field filled. It is used as the stamp under test and, with another pid,
// as this process's own.
OwnerStamp Here() {
  OwnerStamp s;
  s.Host = "studio-3";
  s.Machine = "8f14e45fceea167a5a36dedd4bea2543";
  s.Boot = "0f6c0c6e-5b1a-4c49-9a53-3b8e4c0d2a11";
  s.Pid = 4242;
  s.Start = 123456;
  s.PidNamespace = "pid:[4026531836]";
  return s;
}

TEST(WorkFolderOwner, AStampReadsBackAsWrittenAndNothingElseReadsAsOne) {
  OwnerStamp s = Here();
  // A round trip must keep every field, including the locked flag both ways and an empty machine.
  s.Locked = true;
  EXPECT_EQ(ParseOwnerStamp(FormatOwnerStamp(s)), s);
  s.Machine = "";
  s.Locked = false;
  EXPECT_EQ(ParseOwnerStamp(FormatOwnerStamp(s)), s);

  const std::string whole = FormatOwnerStamp(Here());
  // Each text is rejected: empty, cut before its last line end, cut in half, with an extra line,
  // with a pid that is not a number or is 0, with a locked value of maybe, or with host and
  // machine swapped, which shows the line order is fixed.
  const std::string broken[] = {
      "",
      whole.substr(0, whole.size() - 1),  // cut short: its last line end is missing
      whole.substr(0, whole.size() / 2),
      whole + "more\n",
      "Lentora work folder holder\nhost a\nmachine b\nboot c\npid x\nstart 1\nlocked no\n",
      "Lentora work folder holder\nhost a\nmachine b\nboot c\npid 0\nstart 1\nlocked no\n",
      "Lentora work folder holder\nhost a\nmachine b\nboot c\npid 7\nstart 1\nlocked maybe\n",
      "Lentora work folder holder\nmachine b\nhost a\nboot c\npid 7\nstart 1\nlocked no\n",
  };
  for (const std::string& text : broken) EXPECT_FALSE(ParseOwnerStamp(text)) << text;
}

TEST(WorkFolderOwner, AStampOfAnOlderHolderWithoutItsNamespaceStillReads) {
  const std::string older =
      "Lentora work folder holder\nhost studio-3\nmachine 8f14e45fceea167a5a36dedd4bea2543\n"
      "boot 0f6c0c6e-5b1a-4c49-9a53-3b8e4c0d2a11\npid 4242\nstart 123456\nlocked no\n";
  OwnerStamp expected = Here();
  // A stamp without the namespace line reads with an empty namespace and formats back to the same
  // text, so no pidns line is written for an empty namespace.
  expected.PidNamespace = "";
  EXPECT_EQ(ParseOwnerStamp(older), expected);
  EXPECT_EQ(FormatOwnerStamp(expected), older);
  const std::string whole = FormatOwnerStamp(Here());
  // The last ten characters are "locked no" and its line end, so the namespace line goes just
  // before the locked line.
  EXPECT_EQ(whole, older.substr(0, older.size() - 10) + "pidns pid:[4026531836]\nlocked no\n");
  // A namespace line after the locked line is refused, so its place is fixed.
  EXPECT_FALSE(ParseOwnerStamp(older + "pidns pid:[4026531836]\n"));
  // A stamp cut short, or its namespace's line empty, is none.
  EXPECT_FALSE(ParseOwnerStamp(whole.substr(0, whole.size() - 10)));
  EXPECT_FALSE(ParseOwnerStamp(older.substr(0, older.size() - 10) + "pidns \nlocked no\n"));
}

TEST(WorkFolderOwner, OnlyAHolderKnownToBeGoneIsGone) {
  struct Case {
    const char* what;
    void (*change)(OwnerStamp& stamp);
    ProcessSeen seen;  // what this host knows of the stamp's process id
    bool mayBeRunning;
  };
  // running reports the stamp's own start 123456, so the start matches; none means there is no
  // process at that id.
  const ProcessSeen running{true, 123456}, none{false, std::nullopt};
  // A reused id (start 999999) or an earlier boot means the holder is gone. An unreadable start, a
  // stamp without a start, another host or machine, an empty host, or another namespace cannot be
  // judged here and counts as maybe running, unless the boot differs.
  const Case cases[] = {
      {"running here", [](OwnerStamp&) {}, running, true},
      {"no such process here", [](OwnerStamp&) {}, none, false},
      {"its id given to a later process", [](OwnerStamp&) {}, {true, 999999}, false},
      {"a process whose start cannot be read", [](OwnerStamp&) {}, {true, std::nullopt}, true},
      {"a stamp without a start", [](OwnerStamp& s) { s.Start = 0; }, {true, 999999}, true},
      {"written before this host last started",
       [](OwnerStamp& s) { s.Boot = "11111111-2222-3333-4444-555555555555"; }, running, false},
      {"another host", [](OwnerStamp& s) { s.Host = "studio-4"; }, none, true},
      {"a host of the same name elsewhere", [](OwnerStamp& s) { s.Machine = "other"; }, none, true},
      {"a host without a name", [](OwnerStamp& s) { s.Host = ""; }, none, true},
      // A sandbox's own process ids name other processes here, or none.
      {"another PID namespace, its id another process's here",
       [](OwnerStamp& s) { s.PidNamespace = "pid:[4026532174]"; },
       {true, 999999},
       true},
      {"another PID namespace, its id free here",
       [](OwnerStamp& s) { s.PidNamespace = "pid:[4026532174]"; }, none, true},
      {"another PID namespace before this host last started",
       [](OwnerStamp& s) {
         s.PidNamespace = "pid:[4026532174]";
         s.Boot = "11111111-2222-3333-4444-555555555555";
       },
       running, false},
      // An older holder did not name its namespace: judged as it was then, in this one.
      {"an older holder, no such process here", [](OwnerStamp& s) { s.PidNamespace = ""; }, none,
       false},
      {"an older holder running here", [](OwnerStamp& s) { s.PidNamespace = ""; }, running, true},
  };
  for (const Case& c : cases) {
    OwnerStamp stamp = Here();
    c.change(stamp);
    // self shares host, machine, boot and namespace with Here() but has another pid. For the
    // nameless host both names are blanked, and the stamp still counts as maybe running.
    OwnerStamp self = Here();
    self.Pid = 77;
    if (stamp.Host.empty()) self.Host = "";
    // The lookup is replaced, so every pid asked about answers with the case's ProcessSeen.
    EXPECT_EQ(OwnerMayBeRunning(stamp, self, [&](int64_t) { return c.seen; }), c.mayBeRunning)
        << c.what;
  }
}

TEST(WorkFolderOwner, ThisProcessIsRunningAndOneThatEndedIsNotEvenBeforeItIsWaitedFor) {
  // A stamp of this very process must read back whole and count as running.
  const OwnerStamp self = ThisProcessStamp(true);
  EXPECT_EQ(self.Pid, getpid());
  EXPECT_NE(self.Start, 0u);
  EXPECT_FALSE(self.Host.empty());
  EXPECT_EQ(self.PidNamespace.rfind("pid:[", 0), 0u) << self.PidNamespace;
  EXPECT_EQ(ParseOwnerStamp(FormatOwnerStamp(self)), self);
  EXPECT_TRUE(OwnerMayBeRunning(self));

  // Flushing first keeps output buffered here from being written a second time by the child.
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  siginfo_t info{};
  // Waits for the end without reaping it: the id stays taken by the ended process meanwhile.
  ASSERT_EQ(waitid(P_PID, child, &info, WEXITED | WNOWAIT), 0);
  OwnerStamp ended = self;
  ended.Pid = child;
  // With no start, the answer rests only on whether the process exists.
  ended.Start = 0;
  // An exited child that has not yet been reaped already counts as not existing.
  EXPECT_FALSE(LookUpProcess(child).Exists);
  EXPECT_FALSE(OwnerMayBeRunning(ended));
  waitpid(child, nullptr, 0);
  // Once reaped, it still counts as gone.
  EXPECT_FALSE(OwnerMayBeRunning(ended));
}

}  // namespace
}  // namespace lentora
