# Two commands work on a fresh machine: `make demo` and `make test`.
# Each installs the Debian packages that are missing, then configures and
# builds incrementally.

PACKAGES := cmake ninja-build g++ clang pkg-config \
	libgtest-dev libgmock-dev libbenchmark-dev \
	libsqlite3-dev libxml2-dev libssl-dev zlib1g-dev libcurl4-openssl-dev \
	libgcab-dev libldap-dev libsnmp-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-liberation2 ghostscript libclang-rt-14-dev libboost-dev libcups2-dev printer-driver-postscript-hp libxml2-utils snmpd snmpsim gcab slapd ldap-utils libpcsclite-dev pcscd

# Only `make docs` needs these (the picture it makes is committed).
DOC_PACKAGES := graphviz

JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
CLANG_DIR := build/clang
FUZZ_SECONDS ?= 30
# CI turns warnings into errors (WERROR=ON) for every compiler it builds with.
WERROR ?= OFF
# A sanitizer report ends a program with this code, which no program here
# uses (kept in step with cmake/Kovra.cmake).
SAN_EXIT := 86
SAN_ENV := ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:exitcode=$(SAN_EXIT) \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=$(SAN_EXIT) \
	LSAN_OPTIONS=exitcode=$(SAN_EXIT)

.PHONY: all deps demo test bench fuzz build build-clang clean docs

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  policy=/usr/sbin/policy-rc.d; made=""; \
	  if [ ! -e $$policy ]; then \
	    printf '#!/bin/sh\n# no service starts while packages are installed\nexit 101\n' | $(SUDO) tee $$policy >/dev/null && \
	    $(SUDO) chmod 755 $$policy && made=1; \
	  fi; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; rc=$$?; \
	  if [ -n "$$made" ]; then $(SUDO) rm -f $$policy; fi; \
	  exit $$rc; \
	fi

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	cmake $(RELEASE_DIR) -DKOVRA_WERROR=$(WERROR) > /dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)

demo: build
	KOVRA_ROOT=$${KOVRA_ROOT:-$(CURDIR)/build/demo-root} $(RELEASE_DIR)/bin/host demo
	KOVRA_ROOT=$${KOVRA_ROOT:-$(CURDIR)/build/demo-root} $(RELEASE_DIR)/bin/host model -l
	KOVRA_ROOT=$${KOVRA_ROOT:-$(CURDIR)/build/demo-root} $(RELEASE_DIR)/bin/host model -o sides=two-sided-long-edge -o media-type=transparency
	KOVRA_ROOT=$${KOVRA_ROOT:-$(CURDIR)/build/demo-root} $(RELEASE_DIR)/bin/host devmode
	KOVRA_ROOT=$${KOVRA_ROOT:-$(CURDIR)/build/demo-root} $(RELEASE_DIR)/bin/host workflow
	# The further commands show their work on a scratch copy of the demo set-up,
	# so that the demo store stays as the README's examples expect it.
	rm -rf build/demo-scratch
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host demo >/dev/null
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host devmode --via helper -o kdrv-ms-page-order=ms-reverse
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host caps
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host helper -l --sysoid 1.3.6.1.4.1.53900.1.4020
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host pt to-ticket --out build/demo-ticket.xml
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host pt to-devmode --ticket build/demo-ticket.xml
	rm -f build/demo-phonebook.kpb
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/faxdir -f build/demo-phonebook.kpb import faxdir/sample-phonebook.csv
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/faxdir -f build/demo-phonebook.kpb list --groups
	printf 'Dear reader,\n' > build/demo-letter.txt
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host print -p "Kovra Demo Printer" -o kdrv-watermark=1 build/demo-letter.txt
	(umask 077; printf 'accounting-user-id=demo\naccounting-account-id=demo-account\n' > build/demo-answers.txt)
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host print -p "Kovra Accounting Demo" --answers build/demo-answers.txt build/demo-letter.txt
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host print -p "Kovra Accounting Demo" --non-interactive build/demo-letter.txt
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host print -p "Kovra XPS Demo" --xps-path --pages 2 build/demo-letter.txt
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host passcode -p "Kovra Demo Printer" status
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host fax -p "Kovra Demo Printer" --to "Ann=0123" --to "Bob=555" --cover --note "Call back" build/demo-letter.txt
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host settings -o kdrv-intelligent-rotation=intelligent-rotation-disable save Quiet
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host settings --show kdrv-intelligent-rotation load Quiet
	KOVRA_ROOT=$(CURDIR)/build/demo-scratch $(RELEASE_DIR)/bin/host event install

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVRA_SANITIZE=ON -DKOVRA_TESTS=ON

test: deps $(TEST_DIR)/build.ninja
	cmake $(TEST_DIR) -DKOVRA_WERROR=$(WERROR) > /dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	rm -rf $(TEST_DIR)/test-root
	cd $(TEST_DIR) && $(SAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 600

$(BENCH_DIR)/build.ninja:
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_TESTS=OFF -DKOVRA_BENCH=ON

# Every bench runs to the end; each appends its ratios, goals and verdicts to
# the summary, printed as one table at the end. A missed goal does not fail
# the target (these machines are noisy); a bench that fails to run does.
bench: deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@summary=$(CURDIR)/$(BENCH_DIR)/summary.tsv; rm -f $$summary; failed=""; \
	for b in $(BENCH_DIR)/bin/bench_*; do echo "== $$b"; \
	  KOVRA_ROOT=$(CURDIR)/build/bench-root KOVRA_BENCH_SUMMARY=$$summary $$b || failed="$$failed $$(basename $$b)"; \
	done; \
	echo; echo "== summary (ratio from the median of repetitions)"; \
	if [ -f $$summary ]; then \
	  awk -F'\t' '{ printf "%-22s %-58s %9s  goal %-8s %s\n", $$1, $$2, $$3, $$4, $$5 }' $$summary; fi; \
	if [ -n "$$failed" ]; then echo "benches that did not run to the end:$$failed"; exit 1; fi

# The second compiler: everything, tests included, must build with clang too.
$(CLANG_DIR)/build.ninja:
	cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVRA_TESTS=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

build-clang: deps $(CLANG_DIR)/build.ninja
	cmake $(CLANG_DIR) -DKOVRA_WERROR=$(WERROR) > /dev/null
	cmake --build $(CLANG_DIR) -j $(JOBS)

$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVRA_TESTS=OFF -DKOVRA_FUZZ=ON \
	  -DKOVRA_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# Each fuzz target runs for FUZZ_SECONDS on a scratch copy of its committed
# corpus; new inputs and crash files stay in the build folder. When a target
# fails, its sanitizer report (the error, its stacks and summary) is printed
# with the path of the input that caused it.
fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake $(FUZZ_DIR) -DKOVRA_WERROR=$(WERROR) > /dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@for f in $(FUZZ_DIR)/bin/fuzz_*; do \
	  name=$$(basename $$f); corpus=$$(ls -d */fuzz/corpus/$$name 2>/dev/null | head -n 1); \
	  scratch=$(CURDIR)/$(FUZZ_DIR)/work/$$name; artifacts=$(CURDIR)/$(FUZZ_DIR)/artifacts/$$name; \
	  rm -rf $$scratch $$artifacts && mkdir -p $$scratch $$artifacts && \
	  echo "== $$name ($(FUZZ_SECONDS) s)" && \
	  if $(SAN_ENV) KOVRA_ROOT=$(CURDIR)/$(FUZZ_DIR)/root/$$name $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	       -artifact_prefix=$$artifacts/ $$scratch $$corpus > $$scratch.log 2>&1; then tail -n 4 $$scratch.log; \
	  else \
	    awk '/==[0-9]+==ERROR|runtime error:|ERROR: libFuzzer|deadly signal|^==[0-9]+== ERROR/ { p = 1 } \
	         p && /^Shadow bytes around/ { p = 0 } p { print } /^SUMMARY:/ { p = 0 }' $$scratch.log | head -n 200; \
	    grep -E "Test unit written|^artifact_prefix|^MS:|^Base64:" $$scratch.log || tail -n 40 $$scratch.log; \
	    echo "fuzz target $$name failed; full log: $$scratch.log"; exit 1; \
	  fi; \
	done

clean:
	rm -rf build

# The layer diagram, drawn from its text source.
docs: docs/layers.png

docs/layers.png: docs/layers.dot
	@dpkg-query -W -f='$${Status}' graphviz 2>/dev/null | grep -q "ok installed" || \
	  { $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $(DOC_PACKAGES); }
	dot -Tpng -Gdpi=96 $< -o $@
