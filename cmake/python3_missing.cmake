# Stands in for python3 in the checks that run it (the release checks, the
# schema check of kestravac's JSON) when the build found none: the check
# fails and says why (./dev installs python3).
message(FATAL_ERROR "python3 was not found when the build was configured: this check cannot run. "
                    "Install python3 (./dev does) and configure again.")
