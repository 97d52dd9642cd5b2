#!/bin/bash
# Real mail and time servers on 127.0.0.1 for the tests, no init system needed.
#   net-servers.sh start DIR [pop3 smtp time]   start them (default: all three); state, logs and PIDs under DIR
#   net-servers.sh stop DIR                     stop them by the PIDs recorded in DIR
# Ports: POP3_PORT (11110), SMTP_PORT (12525), TIME_PORT (13737). TIME_FAKE="2027-01-31 09:00:00" makes the
# time server always serve that time.
#   pop3  dovecot: alice/alicepw has 3 messages, bob/bobpw none
#   smtp  exim: accepted messages land as files in DIR/smtp/mail/new/; recipients refuse@ and nobody@ get 550,
#         tempfail@ 451, a sender @blocked.test 550, a Subject holding REJECT-DATA 550 after the final dot
#   time  xinetd's built-in RFC 868 service
set -euo pipefail

POP3_PORT=${POP3_PORT:-11110}
SMTP_PORT=${SMTP_PORT:-12525}
TIME_PORT=${TIME_PORT:-13737}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_port() {  # port pid
  for _ in $(seq 200); do
    port_open "$1" && return 0
    kill -0 "$2" 2>/dev/null || { echo "server for port $1 died" >&2; return 1; }
    sleep 0.05
  done
  echo "port $1 not up after 10 s" >&2; return 1
}
need_free() { if port_open "$1"; then echo "port $1 already in use" >&2; exit 1; fi; }

start_pop3() {  # dovecot: alice/alicepw has 3 messages, bob/bobpw has none
  local D=$1/pop3
  mkdir -p "$D/run" "$D/state" "$D/mail"
  chmod 755 "$1" "$D"
  cat > "$D/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1
base_dir = $D/run
state_dir = $D/state
instance_name = pop3test
log_path = $D/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain
auth_failure_delay = 0
mail_location = maildir:$D/mail/%u
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $D/users
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$D/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $POP3_PORT
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
}
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
CONF
  printf 'alice:{PLAIN}alicepw\nbob:{PLAIN}bobpw\n' > "$D/users"
  chmod 644 "$D/users"
  for u in alice bob; do mkdir -p "$D/mail/$u/cur" "$D/mail/$u/new" "$D/mail/$u/tmp"; done
  for i in 1 2 3; do
    printf 'From: sender%s@example.test\r\nTo: alice@example.test\r\nSubject: Test message %s\r\nDate: Mon, 01 Feb 2027 09:00:0%s +0000\r\nMessage-ID: <m%s@example.test>\r\n\r\nBody of message %s.\r\n' \
      "$i" "$i" "$i" "$i" "$i" > "$D/mail/alice/new/100000000$i.M$i.pop3test"
  done
  chown -R nobody:nogroup "$D/mail"
  need_free "$POP3_PORT"
  /usr/sbin/dovecot -F -c "$D/dovecot.conf" > "$D/stdout.log" 2>&1 &
  echo $! > "$1/pop3.pid"
  wait_port "$POP3_PORT" "$!"
}

start_smtp() {  # exim4 sink; messages land in $1/smtp/mail/new/
  local D=$1/smtp
  mkdir -p "$D/spool" "$D/log" "$D/mail/new" "$D/mail/cur" "$D/mail/tmp"
  chmod 755 "$1" "$D"
  chown -R Debian-exim:Debian-exim "$D/spool" "$D/log" "$D/mail"
  cat > "$D/exim.conf" <<CONF
primary_hostname = smtp.test
qualify_domain = smtp.test
exim_user = Debian-exim
exim_group = Debian-exim
spool_directory = $D/spool
log_file_path = $D/log/%slog
pid_file_path = $D/exim.pid
daemon_smtp_ports = $SMTP_PORT
local_interfaces = 127.0.0.1
host_lookup =
rfc1413_hosts =
received_header_text =
keep_environment =
tls_advertise_hosts =
acl_smtp_mail = acl_mail
acl_smtp_rcpt = acl_rcpt
acl_smtp_data = acl_data

begin acl
acl_mail:
  deny    senders = *@blocked.test
          message = Sender refused
  accept
acl_rcpt:
  deny    local_parts = refuse : nobody
          message = No such user here
  defer   local_parts = tempfail
          message = Try again later
  accept
acl_data:
  deny    condition = \${if match{\$h_subject:}{REJECT-DATA}}
          message = Message content refused
  accept

begin routers
sink:
  driver = accept
  transport = maildir_sink

begin transports
maildir_sink:
  driver = appendfile
  directory = $D/mail
  maildir_format = true
  create_directory = true
  return_path_add = true
  envelope_to_add = true
  use_crlf = true
  user = Debian-exim
  group = Debian-exim
  mode = 0644
CONF
  need_free "$SMTP_PORT"
  /usr/sbin/exim4 -C "$D/exim.conf" -bdf > "$D/stdout.log" 2>&1 &
  echo $! > "$1/smtp.pid"
  wait_port "$SMTP_PORT" "$!"
}

start_time() {  # xinetd built-in RFC 868 "time" (TCP); TIME_FAKE="2027-01-31 09:00:00" freezes what it serves
  local D=$1/time
  mkdir -p "$D"
  cat > "$D/xinetd.conf" <<CONF
defaults
{
	log_type	= FILE $D/xinetd.log
	instances	= 50
}
service time
{
	type		= INTERNAL UNLISTED
	id		= time-stream
	socket_type	= stream
	protocol	= tcp
	port		= $TIME_PORT
	bind		= 127.0.0.1
	user		= root
	wait		= no
}
CONF
  need_free "$TIME_PORT"
  if [ -n "${TIME_FAKE:-}" ]; then
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="$TIME_FAKE" TZ=UTC \
      /usr/sbin/xinetd -f "$D/xinetd.conf" -dontfork > "$D/stdout.log" 2>&1 &
  else
    /usr/sbin/xinetd -f "$D/xinetd.conf" -dontfork > "$D/stdout.log" 2>&1 &
  fi
  echo $! > "$1/time.pid"
  wait_port "$TIME_PORT" "$!"
}

stop_all() {
  local p pid
  for p in time smtp pop3; do
    [ -f "$1/$p.pid" ] || continue
    pid=$(cat "$1/$p.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do  # gone, or a zombie waiting for its parent
      [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo X)" = Z ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    rm -f "$1/$p.pid"
  done
}

case "${1:-}" in
  start)   S=$2; shift 2
           mkdir -p "$S"
           for c in "${@:-pop3 smtp time}"; do for c1 in $c; do
             case "$c1" in pop3|smtp|time) ;; *) echo "unknown server $c1" >&2; exit 2 ;; esac
             rm -rf "${S:?}/$c1"; "start_$c1" "$S"
           done; done ;;
  stop)    stop_all "$2" ;;
  *)       echo "usage: $0 start DIR [pop3 smtp time] | stop DIR" >&2; exit 2 ;;
esac
