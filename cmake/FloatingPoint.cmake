# IEEE single and double arithmetic on every target, as the x86-64 build has it by default.
#
# 32-bit x86 compilers compute on the x87 unit unless told otherwise, which keeps intermediate
# results at 80-bit precision: the run's single-precision centres would then not round as they
# must (sums and differences landing a unit in the last place apart). SSE2 arithmetic rounds
# every operation to its type. It needs a processor with SSE2: every x86 since the Pentium 4
# and Athlon 64, and every machine that runs Windows 8 or later.

if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# A fused multiply-add rounds once where the source says twice; no target may contract them.
add_compile_options(-ffp-contract=off)
