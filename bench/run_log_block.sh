# shellcheck shell=bash disable=SC2034  # run_in and run_out are for the sourcing script
# Sourced by the benchmark scripts that run the program unattended.
#
# Checks the block a successful run appended to the run log: six lines more than before the
# run, the last ending in " odeslano". Sets run_in and run_out to the received and issued
# records the block counts; otherwise says what is wrong on standard error and returns 1.
check_run_log_block() {  # <proto.txt> <its line count before the run>
  local log=$1 before=$2 block
  if [[ ! -f $log ]] || (($(wc -l <"$log") != before + 6)); then
    echo "the run did not append one six-line block to $log" >&2
    return 1
  fi
  block=$(tail -n 6 "$log" | tr -d '\r')
  if [[ $(sed -n 6p <<<"$block") != *" odeslano" ]]; then
    echo "the run log's last line is not \"... odeslano\": $block" >&2
    return 1
  fi
  run_in=$(sed -n 3p <<<"$block" | sed 's/.* IN: //')
  run_out=$(sed -n 4p <<<"$block" | sed 's/.* OUT: //')
}
