#!/bin/bash
# Real mail and time servers on 127.0.0.1 for the tests, no init system needed.
#   net-servers.sh start DIR [pop3 smtp time pop3tls smtptls certs]   start them (default: the first three); state, logs and PIDs under DIR
#   net-servers.sh stop DIR                     stop them by the PIDs recorded in DIR
# Ports: POP3_PORT (11110), SMTP_PORT (12525), TIME_PORT (13737). TIME_FAKE="2027-01-31 09:00:00" makes the
# time server always serve that time.
#   pop3  dovecot: alice/alicepw has 3 messages, bob/bobpw none
#   smtp  exim: accepted messages land as files in DIR/smtp/mail/new/; recipients refuse@ and nobody@ get 550,
#         tempfail@ 451, a sender @blocked.test 550, a Subject holding REJECT-DATA 550 after the final dot
#   time  xinetd's built-in RFC 868 service
# TLS servers listen on TLS_ADDR (127.0.0.2: dovecot counts a connection whose two ends share one address as
# secure and would let a plaintext login through), with certificates under DIR/tls: ca.crt, the private CA that
# signed server.crt (localhost, 127.0.0.1, 127.0.0.2); rogue.crt, self-signed; other.crt, for other.test only;
# expired.crt, expired long ago. All but rogue.crt use server.key.
#   pop3tls  dovecot, STLS on POP3TLS_PORT (11111), POP3S on POP3S_PORT (11995); logins only after TLS
#   smtptls  exim, STARTTLS on SUBMISSION_PORT (12587), SMTPS on SMTPS_PORT (12465); MAIL only after TLS, RCPT
#            only after AUTH (PLAIN or LOGIN, offered only after TLS) as alice/alicepw; mail in DIR/smtptls/mail/new/
#   certs    only the certificates
set -euo pipefail

POP3_PORT=${POP3_PORT:-11110}
SMTP_PORT=${SMTP_PORT:-12525}
TIME_PORT=${TIME_PORT:-13737}
TLS_ADDR=${TLS_ADDR:-127.0.0.2}
POP3TLS_PORT=${POP3TLS_PORT:-11111}
POP3S_PORT=${POP3S_PORT:-11995}
SUBMISSION_PORT=${SUBMISSION_PORT:-12587}
SMTPS_PORT=${SMTPS_PORT:-12465}

port_open() { (exec 3<>"/dev/tcp/${2:-127.0.0.1}/$1") 2>/dev/null; }
wait_port() {  # port pid [address]
  for _ in $(seq 200); do
    port_open "$1" "${3:-127.0.0.1}" && return 0
    kill -0 "$2" 2>/dev/null || { echo "server for port $1 died" >&2; return 1; }
    sleep 0.05
  done
  echo "port $1 not up after 10 s" >&2; return 1
}
need_free() { if port_open "$1" "${2:-127.0.0.1}"; then echo "port $1 already in use" >&2; exit 1; fi; }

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

exim_folders() {  # DIR D: the spool, log and maildir of an exim in D, inside DIR
  mkdir -p "$2/spool" "$2/log" "$2/mail/new" "$2/mail/cur" "$2/mail/tmp"
  chmod 755 "$1" "$2"
  chown -R Debian-exim:Debian-exim "$2/spool" "$2/log" "$2/mail"
}
exim_sink() {  # D: routers and transports that keep every message in D/mail/new
  cat <<CONF

begin routers
sink:
  driver = accept
  transport = maildir_sink

begin transports
maildir_sink:
  driver = appendfile
  directory = $1/mail
  maildir_format = true
  create_directory = true
  return_path_add = true
  envelope_to_add = true
  use_crlf = true
  user = Debian-exim
  group = Debian-exim
  mode = 0644
CONF
}
start_smtp() {  # exim4 sink; messages land in $1/smtp/mail/new/
  local D=$1/smtp
  exim_folders "$1" "$D"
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
CONF
  exim_sink "$D" >> "$D/exim.conf"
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

make_certs() {  # a private CA and a server certificate, under $1/tls (once per DIR)
  local T=$1/tls
  [ -s "$T/server.crt" ] && return 0
  mkdir -p "$T"; chmod 755 "$T"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Test CA" -keyout "$T/ca.key" -out "$T/ca.crt" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$T/server.key" -out "$T/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$T/ext.cnf"
  openssl x509 -req -in "$T/server.csr" -CA "$T/ca.crt" -CAkey "$T/ca.key" -CAcreateserial -days 3650 \
    -extfile "$T/ext.cnf" -out "$T/server.crt" 2>/dev/null
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2" -keyout "$T/rogue.key" -out "$T/rogue.crt" 2>/dev/null
  # Signed by the CA, with the server's key, but for another name only, and one that expired long ago.
  printf 'subjectAltName=DNS:other.test\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$T/other.cnf"
  openssl x509 -req -in "$T/server.csr" -CA "$T/ca.crt" -CAkey "$T/ca.key" -CAcreateserial -days 3650 \
    -extfile "$T/other.cnf" -out "$T/other.crt" 2>/dev/null
  faketime -f '-4000d' openssl x509 -req -in "$T/server.csr" -CA "$T/ca.crt" -CAkey "$T/ca.key" -CAcreateserial \
    -days 30 -extfile "$T/ext.cnf" -out "$T/expired.crt" 2>/dev/null
  chmod 644 "$T"/*.crt; chmod 640 "$T"/*.key; chgrp Debian-exim "$T"/*.key
}

start_pop3tls() {  # dovecot on TLS_ADDR: STLS and POP3S, plaintext logins refused before TLS; same users as pop3
  local D=$1/pop3tls
  make_certs "$1"
  mkdir -p "$D/run" "$D/state" "$D/mail"
  chmod 755 "$1" "$D"
  cat > "$D/dovecot.conf" <<CONF
protocols = pop3
listen = $TLS_ADDR
base_dir = $D/run
state_dir = $D/state
instance_name = pop3tlstest
log_path = $D/dovecot.log
ssl = required
ssl_cert = <$1/tls/server.crt
ssl_key = <$1/tls/server.key
disable_plaintext_auth = yes
auth_mechanisms = plain login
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
    address = $TLS_ADDR
    port = $POP3TLS_PORT
  }
  inet_listener pop3s {
    address = $TLS_ADDR
    port = $POP3S_PORT
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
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
    printf 'From: sender%s@example.test\r\nTo: alice@example.test\r\nSubject: Test message %s\r\n\r\nBody of message %s.\r\n' \
      "$i" "$i" "$i" > "$D/mail/alice/new/100000000$i.M$i.pop3tlstest"
  done
  chown -R nobody:nogroup "$D/mail"
  need_free "$POP3TLS_PORT" "$TLS_ADDR"; need_free "$POP3S_PORT" "$TLS_ADDR"
  /usr/sbin/dovecot -F -c "$D/dovecot.conf" > "$D/stdout.log" 2>&1 &
  echo $! > "$1/pop3tls.pid"
  wait_port "$POP3TLS_PORT" "$!" "$TLS_ADDR" && wait_port "$POP3S_PORT" "$!" "$TLS_ADDR"
}

start_smtptls() {  # exim on TLS_ADDR: STARTTLS and SMTPS, AUTH PLAIN/LOGIN (alice/alicepw) only after TLS
  local D=$1/smtptls
  make_certs "$1"
  exim_folders "$1" "$D"
  cat > "$D/exim.conf" <<CONF
primary_hostname = smtp.test
qualify_domain = smtp.test
exim_user = Debian-exim
exim_group = Debian-exim
spool_directory = $D/spool
log_file_path = $D/log/%slog
pid_file_path = $D/exim.pid
daemon_smtp_ports = $SUBMISSION_PORT : $SMTPS_PORT
tls_on_connect_ports = $SMTPS_PORT
local_interfaces = $TLS_ADDR
host_lookup =
rfc1413_hosts =
received_header_text =
keep_environment =
tls_advertise_hosts = *
tls_certificate = $1/tls/server.crt
tls_privatekey = $1/tls/server.key
auth_advertise_hosts = \${if eq{\$tls_in_cipher}{}{}{*}}
acl_smtp_mail = acl_mail
acl_smtp_rcpt = acl_rcpt

begin acl
acl_mail:
  deny    message = TLS required
          condition = \${if eq{\$tls_in_cipher}{}{yes}{no}}
  accept
acl_rcpt:
  deny    message = Authentication required
          !authenticated = *
  accept

begin authenticators
plain:
  driver = plaintext
  public_name = PLAIN
  server_prompts = :
  server_condition = \${if and{{eq{\$auth2}{alice}}{eq{\$auth3}{alicepw}}}}
  server_set_id = \$auth2
login:
  driver = plaintext
  public_name = LOGIN
  server_prompts = Username:: : Password::
  server_condition = \${if and{{eq{\$auth1}{alice}}{eq{\$auth2}{alicepw}}}}
  server_set_id = \$auth1
CONF
  exim_sink "$D" >> "$D/exim.conf"
  need_free "$SUBMISSION_PORT" "$TLS_ADDR"; need_free "$SMTPS_PORT" "$TLS_ADDR"
  /usr/sbin/exim4 -C "$D/exim.conf" -bdf > "$D/stdout.log" 2>&1 &
  echo $! > "$1/smtptls.pid"
  wait_port "$SUBMISSION_PORT" "$!" "$TLS_ADDR" && wait_port "$SMTPS_PORT" "$!" "$TLS_ADDR"
}

start_certs() { make_certs "$1"; }

stop_all() {
  local p pid
  for p in time smtptls smtp pop3tls pop3; do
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
             case "$c1" in pop3|smtp|time|pop3tls|smtptls|certs) ;; *) echo "unknown server $c1" >&2; exit 2 ;; esac
             [ "$c1" = certs ] || rm -rf "${S:?}/$c1"; "start_$c1" "$S"
           done; done ;;
  stop)    stop_all "$2" ;;
  *)       echo "usage: $0 start DIR [pop3 smtp time pop3tls smtptls certs] | stop DIR" >&2; exit 2 ;;
esac
