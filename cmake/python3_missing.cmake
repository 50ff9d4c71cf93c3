# Stands in for python3 in the release checks when the build found none: the
# check fails and says why (./dev installs python3).
message(FATAL_ERROR "python3 was not found when the build was configured: this release check cannot run. "
                    "Install python3 (./dev does) and configure again.")
