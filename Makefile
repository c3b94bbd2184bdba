# The two commands of the README:
#   make run   installs what is missing, builds, and starts Vorlan
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps fonts pdfjs configure build run test bench clean

deps:
	scripts/install-deps

fonts: deps
	scripts/make-fonts

# pdf.js, which the PDF tests read the exported files with.
pdfjs: deps
	scripts/make-pdfjs

# Under CI the objects carry no debug information: with it the build takes
# many gigabytes, more than a CI machine's disk may hold.
ifeq ($(CI),true)
CONFIGURE_FLAGS ?= -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
endif

configure: fonts
	cmake --preset default -B $(BUILD) $(CONFIGURE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/apps/vorlan/vorlan $(ARGS)

test: build pdfjs
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The page surface and zoom memory benches need OpenGL: without a display they run on a virtual one. The crash
# test then kills the built program many more times than `make test` does.
KILL_RUNS ?= 150
# Every benchmark runs even when one fails; a benchmark that fails or crashes fails the target.
bench: build
	failed=""; \
	for b in $(BUILD)/bench/*_bench; do \
	  case "$${b##*/}" in page_surface_bench|zoom_memory_bench) gl=1;; *) gl=;; esac; \
	  if [ -n "$$gl" ] && [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	    xvfb-run -a -s "-screen 0 1600x1200x24" $$b || failed="$$failed $${b##*/}"; \
	  else $$b || failed="$$failed $${b##*/}"; fi; \
	done; \
	VORLAN_KILL_RUNS=$(KILL_RUNS) QT_QPA_PLATFORM=offscreen $(BUILD)/apps/vorlan/vorlan_app_tests \
	  --gtest_filter='CrashRecovery.KillsAtRandom*' || failed="$$failed crash-recovery"; \
	if [ -n "$$failed" ]; then echo "make bench: failed:$$failed" >&2; exit 1; fi

clean:
	rm -rf $(BUILD)
