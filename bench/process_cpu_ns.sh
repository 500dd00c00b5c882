#!/bin/sh
# Processor time that process PID has used so far, in nanoseconds: the sum over its threads of
# the scheduler's own count (/proc/PID/task/*/schedstat), so that the figure is the program's
# alone, exact to the nanosecond, and without the shell or whatever started it.
#   bench/process_cpu_ns.sh PID
total=0
for task in /proc/"$1"/task/*; do
    read -r ns _ < "$task/schedstat" && total=$((total + ns))
done
echo "$total"
