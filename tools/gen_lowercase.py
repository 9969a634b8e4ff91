#!/usr/bin/env python3
# Placeholder until the real generator lands.
import sys
open(sys.argv[2], "w").write("// empty\n")
